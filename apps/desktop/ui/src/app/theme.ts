// The colour theme is an attribute of the document element; the style sheet does the rest.
import { readStoredText, writeStoredText } from "../lib/localStore";

const THEME_KEY = "velmor-theme";

export function applyStoredTheme(): void {
  document.documentElement.dataset.theme = readStoredText(THEME_KEY) ?? "velmor";
}

export function chooseTheme(theme: string): void {
  writeStoredText(THEME_KEY, theme);
  document.documentElement.dataset.theme = theme;
}
