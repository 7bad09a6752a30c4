// What a browser does for links and a webview does not: show where one leads, and offer to copy its address.
import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { AnchoredMenu, type MenuRequest } from "../../components/menus/AnchoredMenu";
import { MenuItem } from "../../components/menus/Menu";
import { copyText } from "../../lib/clipboard";
import { externalLinkAt, type ExternalLink } from "./externalLink";
import { usePointedLink } from "./usePointedLink";
import "./ExternalLinks.css";

function LinkPreview() {
  const link = usePointedLink();
  if (!link) return null;
  const { host, pathname, search, hash } = link.url;
  return createPortal(
    <div className="link-preview" aria-hidden>
      <ActionIcon name="externalLink" size={12} />
      <span className="truncate">
        <strong>{host}</strong>
        {(pathname === "/" ? "" : pathname) + search + hash}
      </span>
      {link.via && <span className="link-preview-via">via {link.via}</span>}
    </div>,
    document.body,
  );
}

function LinkMenu() {
  const [request, setRequest] = useState<ExternalLink & MenuRequest>();

  useEffect(() => {
    function openFor(event: Event, point?: MenuRequest["point"]) {
      const link = externalLinkAt(event.target);
      if (!link) return;
      event.preventDefault();
      // The menu key sends both a key press and a context-menu event.
      setRequest((open) => open ?? { ...link, point });
    }

    function openByKey(event: KeyboardEvent) {
      if (event.key === "ContextMenu" || (event.shiftKey && event.key === "F10")) openFor(event);
    }

    const listening = new AbortController();
    const { signal } = listening;
    document.addEventListener("contextmenu", (event) => openFor(event, { x: event.clientX, y: event.clientY }), {
      signal,
    });
    document.addEventListener("keydown", openByKey, { signal });
    return () => listening.abort();
  }, []);

  useEffect(() => {
    request?.element.setAttribute("data-link-menu-open", "");
    return () => request?.element.removeAttribute("data-link-menu-open");
  }, [request]);

  if (!request) return null;
  return (
    <AnchoredMenu
      element={request.element}
      point={request.point}
      label="Link actions"
      onClosed={() => setRequest(undefined)}
    >
      <MenuItem icon="link" onClick={() => copyText(request.url.href, "Couldn’t copy link address")}>
        Copy link address
      </MenuItem>
    </AnchoredMenu>
  );
}

export function ExternalLinks() {
  return (
    <>
      <LinkPreview />
      <LinkMenu />
    </>
  );
}
