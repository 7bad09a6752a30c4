// A rendered description on screen: its players, its images' retries, its links and its folding sections.
import { useLayoutEffect, useRef, useState } from "react";
import { invokeCommand, isDesktopShell, openUrl } from "../../bridge";
import { HOSTS } from "../../lib/hosts";
import { motionDuration, motionEasing, prefersReducedMotion } from "../../lib/motion";
import { useLiveEffect } from "../../lib/useLiveEffect";
import { imageAddress, ImageSizes, renderDescription, type DescriptionSource } from "./description";
import "./description.css";

const sizes = new ImageSizes();
const RETRY_DELAY = 750;

let playerBase: Promise<string> | undefined;
function youtubeBase(): Promise<string> {
  if (!isDesktopShell()) return Promise.resolve(`https://${HOSTS.video_embeds}/embed/`);
  playerBase ??= invokeCommand("youtube_player_base").catch((failure: unknown) => {
    playerBase = undefined;
    throw failure;
  });
  return playerBase;
}

function colourScheme(): "light" | "dark" {
  return getComputedStyle(document.documentElement).colorScheme.includes("light") ? "light" : "dark";
}

function watchImage(image: HTMLImageElement, timers: Set<number>): () => void {
  let failures = 0;
  const loaded = () => {
    sizes.set(image.dataset.originalSrc ?? image.src, image.naturalWidth, image.naturalHeight);
    image.dataset.visible = "true";
  };
  const failed = () => {
    failures += 1;
    const proxied = imageAddress(image.dataset.originalSrc ?? image.src, true);
    if (failures === 1 && proxied && proxied !== image.src) {
      const timer = window.setTimeout(() => {
        timers.delete(timer);
        image.dataset.originalSrc ??= image.src;
        image.src = proxied;
      }, RETRY_DELAY);
      timers.add(timer);
      return;
    }
    const fallback = image.dataset.pictureFallback;
    if (fallback && fallback !== image.src && failures <= 3) {
      delete image.dataset.pictureFallback;
      image.src = imageAddress(fallback) ?? fallback;
      return;
    }
    if (!image.alt) image.alt = "Image unavailable";
    image.dataset.visible = "true";
    image.dataset.failed = "true";
  };
  image.addEventListener("load", loaded);
  image.addEventListener("error", failed);
  if (image.complete) {
    if (image.naturalWidth > 0) loaded();
    else if (image.getAttribute("src")) failed();
  }
  return () => {
    image.removeEventListener("load", loaded);
    image.removeEventListener("error", failed);
  };
}

async function addPlayer(span: HTMLElement, live: () => boolean): Promise<void> {
  const base = await youtubeBase().catch(() => undefined);
  if (!base || !live()) return;
  const frame = document.createElement("iframe");
  frame.title = span.title;
  frame.loading = "lazy";
  frame.referrerPolicy = "strict-origin-when-cross-origin";
  frame.setAttribute("sandbox", "allow-scripts allow-same-origin allow-presentation");
  frame.allow = "encrypted-media; picture-in-picture; fullscreen";
  frame.allowFullscreen = true;
  frame.src = base + (span.dataset.video ?? "");
  span.prepend(frame);
}

interface Folding {
  animation: Animation;
  opening: boolean;
}

const UNFOLDED = [
  { gridTemplateRows: "0fr", opacity: 0 },
  { gridTemplateRows: "1fr", opacity: 1 },
];

function setFolding(details: HTMLDetailsElement, folding: Folding): void {
  if (folding.opening) delete details.dataset.closing;
  else details.dataset.closing = "";
}

/** Opens or closes a folding section, letting its panel grow or shrink; a second click on the way turns it back. */
function toggleSection(details: HTMLDetailsElement, atOnce: boolean, foldings: Map<HTMLDetailsElement, Folding>) {
  const running = foldings.get(details);
  if (running) {
    running.opening = !running.opening;
    setFolding(details, running);
    running.animation.reverse();
    return;
  }
  const panel = details.querySelector<HTMLElement>(":scope > .description-accordion-panel");
  if (!panel || atOnce || prefersReducedMotion()) {
    details.open = !details.open;
    return;
  }
  const opening = !details.open;
  details.open = true;
  const animation = panel.animate(opening ? UNFOLDED : UNFOLDED.toReversed(), {
    duration: motionDuration(opening ? "--motion-enter" : "--motion-exit"),
    easing: motionEasing(opening ? "--motion-ease-out" : "--motion-ease-exit"),
  });
  const folding = { animation, opening };
  foldings.set(details, folding);
  setFolding(details, folding);
  animation.onfinish = () => {
    foldings.delete(details);
    delete details.dataset.closing;
    details.open = folding.opening;
  };
}

export function ProjectDescription({ text, source }: { text: string; source: DescriptionSource }) {
  const container = useRef<HTMLDivElement>(null);
  const [linkError, setLinkError] = useState(false);

  useLayoutEffect(() => {
    const element = container.current;
    if (!element) return;
    element.replaceChildren(
      document.importNode(renderDescription(text, source, { scheme: colourScheme(), sizes }), true),
    );
  }, [text, source]);

  useLiveEffect(
    (live) => {
      const element = container.current;
      if (!element) return;
      const timers = new Set<number>();
      const foldings = new Map<HTMLDetailsElement, Folding>();
      const stops = [...element.querySelectorAll("img")].map((image) => watchImage(image, timers));
      for (const span of element.querySelectorAll<HTMLElement>(".project-video")) void addPlayer(span, live);

      function click(event: MouseEvent) {
        const target = event.target as HTMLElement;
        const summary = target.closest("summary");
        const details = summary?.parentElement;
        if (summary && !target.closest("a") && details instanceof HTMLDetailsElement) {
          event.preventDefault();
          // A key press on the summary arrives as a click without a pointer.
          toggleSection(details, event.detail === 0, foldings);
          return;
        }
        const link = target.closest("a");
        if (!link || !isDesktopShell()) return;
        event.preventDefault();
        openUrl(link.href).then(
          () => setLinkError(false),
          () => setLinkError(true),
        );
      }
      element.addEventListener("click", click);
      return () => {
        stops.forEach((stop) => stop());
        timers.forEach((timer) => window.clearTimeout(timer));
        foldings.forEach(({ animation }) => animation.finish());
        element.removeEventListener("click", click);
        element.querySelectorAll(".project-video iframe").forEach((frame) => frame.remove());
      };
    },
    [text, source],
  );

  return (
    <>
      <div ref={container} className="project-description" />
      {linkError && <p className="error">Couldn’t open the link in your browser.</p>}
    </>
  );
}
