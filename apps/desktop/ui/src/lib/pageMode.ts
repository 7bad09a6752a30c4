/** The page mode is fixed for the life of the page. */
import { isDesktopShell } from "../bridge/shell";

/** In a plain browser, "?preview=design" fills the screens with sample data for layout work. */
export function isDesignPreview(): boolean {
  return !isDesktopShell() && new URLSearchParams(location.search).get("preview") === "design";
}
