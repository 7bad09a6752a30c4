/** The data layer of the catalogue screens. Its caches live as long as the page; nothing is stored. */
export { categorySlug, mergedCategories, peekMergedCategories, type MergedCategory } from "./categories";
export { CURSEFORGE_SECTIONS, projectInAddress } from "./projectAddress";
export * from "./search";
export * from "./searchRequest";
export { catalogueCategories, curseforgeAvailable, searchCatalogue } from "./sources";
export * from "./vocabulary";
