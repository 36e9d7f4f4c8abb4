// Search across every env file of the scan, and changes made in many files.
export { MissingKeysMarker } from "@/features/search/MissingKeysMarker";
export { SearchButton } from "@/features/search/SearchButton";
