// What the page composes of this feature: the file list of the selected project.

export { EnvFilesCard, type FileMarks } from "@/features/envFiles/EnvFilesCard";
