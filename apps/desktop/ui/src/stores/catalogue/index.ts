/** The data layer of the catalogue screens. Its caches live as long as the page; nothing is stored. */
export { mergedCategories, peekMergedCategories, type MergedCategory } from "./categories";
export * from "./search";
export * from "./searchRequest";
export * from "./vocabulary";
