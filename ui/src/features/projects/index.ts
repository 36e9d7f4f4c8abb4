// What the page composes of this feature: the tree of projects and their env files.

export { ProjectTree, type FileMarks } from "@/features/projects/ProjectTree";
