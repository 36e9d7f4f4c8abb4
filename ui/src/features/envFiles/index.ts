// What other features may use of this one: how the file list writes a size and a time.

export { formatModifiedAt, formatSize } from "@/features/envFiles/format";
