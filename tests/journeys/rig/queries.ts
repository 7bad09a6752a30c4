/** Finding elements inside the page. Roles and accessible names are Testing Library's, which is injected on demand. */
import type * as TestingLibrary from "@testing-library/dom";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

import { WebDriverError, type ElementReference, type Session } from "./webdriver";

/** A whole text, or an expression to search it for. */
export type Text = string | RegExp;
type SentText = string | { source: string; flags: string };

export type Query =
  | { by: "role"; role: string; text?: SentText }
  | { by: "label" | "text" | "containing"; text: SentText }
  | { by: "css"; selector: string }
  | { by: "position"; index: number };

export function sendable(text: Text): SentText {
  return typeof text === "string" ? text : { source: text.source, flags: text.flags };
}

const LIBRARY = createRequire(import.meta.url).resolve("@testing-library/dom/dist/@testing-library/dom.umd.min.js");

/** The visible elements that `queries` lead to, each query starting from the results of the one before. */
export async function findAll(session: Session, queries: Query[]): Promise<ElementReference[]> {
  for (;;) {
    const found: unknown = await session.call(findInPage, [queries]).catch(ignoreDetached);
    if (Array.isArray(found)) return found as ElementReference[];
    if (found === null) await session.execute(readFileSync(LIBRARY, "utf8"));
  }
}

/** An element found and then removed before it could be handed over is looked for again. */
function ignoreDetached(error: unknown): undefined {
  if (error instanceof WebDriverError && error.code === "stale element reference") return undefined;
  throw error;
}

function findInPage(queries: Query[]): HTMLElement[] | null {
  const { TestingLibraryDom: library } = window as { TestingLibraryDom?: typeof TestingLibrary };
  if (!library) return null;

  const received = (text: SentText) => (typeof text === "string" ? text : new RegExp(text.source, text.flags));
  const visible = (element: HTMLElement) =>
    element.getClientRects().length > 0 && getComputedStyle(element).visibility === "visible";
  const contains = ({ innerText }: HTMLElement, text: Text) =>
    typeof text === "string" ? innerText.includes(text) : text.test(innerText);

  const apply = (scopes: HTMLElement[], query: Query): HTMLElement[] => {
    switch (query.by) {
      case "role": {
        const name = query.text && received(query.text);
        return scopes.flatMap((scope) => library.queryAllByRole(scope, query.role, { name }));
      }
      case "label":
        return scopes.flatMap((scope) => library.queryAllByLabelText(scope, received(query.text)));
      case "text":
        return scopes.flatMap((scope) => library.queryAllByText(scope, received(query.text)));
      case "css":
        return scopes.flatMap((scope) => [...scope.querySelectorAll<HTMLElement>(query.selector)]);
      case "containing":
        return scopes.filter((scope) => contains(scope, received(query.text)));
      case "position":
        return scopes.filter((scope) => scope === scopes.at(query.index));
    }
  };
  const start = document.body ? [document.body] : [];
  return queries.reduce((scopes, query) => [...new Set(apply(scopes, query))].filter(visible), start);
}
