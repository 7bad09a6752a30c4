/**
 * Author-written descriptions and release notes made safe to show. Everything happens in a document that has no
 * window, so that nothing in the text loads or runs until the finished fragment is placed into the page.
 */
import DOMPurify from "dompurify";
import { marked } from "marked";
import { HOSTS } from "../../lib/hosts";
import { allowedImageAddress } from "../../lib/imageAddress";

export type DescriptionSource = "modrinth" | "curseforge";

const ALLOWED_TAGS = [
  "p",
  "br",
  "hr",
  "h1",
  "h2",
  "h3",
  "h4",
  "h5",
  "h6",
  "strong",
  "b",
  "em",
  "i",
  "u",
  "s",
  "del",
  "ul",
  "ol",
  "li",
  "a",
  "pre",
  "code",
  "blockquote",
  "img",
  "table",
  "thead",
  "tbody",
  "tr",
  "td",
  "th",
  "details",
  "summary",
  "div",
  "span",
  "sup",
  "sub",
  "center",
  "kbd",
  "figure",
  "figcaption",
  "caption",
  "iframe",
  "section",
  "article",
];
const ALLOWED_ATTR = [
  "href",
  "src",
  "alt",
  "title",
  "align",
  "width",
  "height",
  "style",
  "start",
  "colspan",
  "rowspan",
  "data-picture-fallback",
];

const YOUTUBE_EMBED_HOSTS = ["youtube.com", "youtube-nocookie.com"];
const YOUTUBE_WATCH = "https://www.youtube.com/watch";
const VIDEO_ID = /^[\w-]{11}$/;
const TRUSTED_IMAGE_HOSTS = [HOSTS.github_raw, ...HOSTS.other_images];
const PRIVATE_ENDINGS = ["localhost", "local", "internal", "lan", "home.arpa"];
const PROXY_PARAMETERS = ["w", "h", "fit", "we", "q", "page", "ro"];
const IMGUR_PAGE = /^\/([A-Za-z0-9]+)(_d)?\.(png|jpe?g|gif|webp)$/i;
const BLOCKS = "p, h1, h2, h3, h4, h5, h6, li, td, th, figure, center, div";

const COLOUR = /^(#[0-9a-f]{3,8}|rgba?\([\d.,%\s]+\)|[a-z]+)$/i;
const PIXELS = /^(0|\d{1,2}px)$/;
const COMMON_STYLES: Record<string, RegExp> = {
  "text-align": /^(left|center|right|justify)$/,
  "font-weight": /^(bold|[5-9]00)$/,
  "font-style": /^italic$/,
  "text-decoration-line": /^(underline|line-through)$/,
  color: COLOUR,
};
const CURSEFORGE_STYLES: Record<string, RegExp> = {
  display: /^(inline|block|inline-block|table|flex|inline-flex)$/,
  float: /^(left|right|none)$/,
  "background-color": COLOUR,
  "border-color": COLOUR,
  "margin-left": /^(auto|0|\d{1,2}px)$/,
  "margin-right": /^(auto|0|\d{1,2}px)$/,
  "padding-left": PIXELS,
  width: /^(0|\d{1,4}(\.\d+)?(px|em|rem|%))$/,
  "flex-direction": /^(row|column)(-reverse)?$/,
  "flex-wrap": /^(wrap|nowrap|wrap-reverse)$/,
  flex: /^\d{1,2}( \d{1,2})?( (auto|0|\d{1,3}(px|%)))?$/,
  "align-items": /^(start|end|center|baseline|stretch|flex-start|flex-end)$/,
  gap: PIXELS,
  "border-style": /^(solid|dotted|dashed|double)$/,
  "border-width": /^\dpx$/,
  "border-radius": /^(0|\d{1,2}(px|%))$/,
};

interface RenderOptions {
  scheme: "light" | "dark";
  /** Natural sizes of images seen before, by address. */
  sizes?: ImageSizes;
}

/** Remembers the last 512 images' natural sizes, so that a description shown again keeps its layout at once. */
export class ImageSizes {
  private readonly sizes = new Map<string, { width: number; height: number }>();

  constructor(private readonly capacity = 512) {}

  get(address: string) {
    return this.sizes.get(address);
  }

  set(address: string, width: number, height: number): void {
    this.sizes.delete(address);
    this.sizes.set(address, { width, height });
    const [oldest] = this.sizes.keys();
    if (this.sizes.size > this.capacity && oldest !== undefined) this.sizes.delete(oldest);
  }
}

function parseAddress(text: string | null | undefined): URL | undefined {
  if (!text) return undefined;
  try {
    return new URL(text.startsWith("//") ? `https:${text}` : text);
  } catch {
    return undefined;
  }
}

function isPlainHttps(url: URL | undefined): url is URL {
  return url?.protocol === "https:" && !url.username && !url.password && !url.port;
}

function onHost(url: URL, host: string): boolean {
  return url.hostname === host || url.hostname === `www.${host}`;
}

/** The address an image may be shown from, straight or through the image proxy; undefined when it may not be. */
export function imageAddress(text: string | null | undefined, forceProxy = false): string | undefined {
  let url = parseAddress(text);
  if (!url) return undefined;
  const carried = new URLSearchParams();
  const wasProxied = url.hostname === HOSTS.image_proxy;
  if (wasProxied) {
    const inner = url.searchParams.get("url");
    if (!inner) return undefined;
    for (const name of PROXY_PARAMETERS) {
      const value = url.searchParams.get(name);
      if (value !== null) carried.set(name, value);
    }
    const absolute = inner.startsWith("ssl:")
      ? `https://${inner.slice(4)}`
      : /^[a-z][a-z0-9+.-]*:/i.test(inner) || inner.startsWith("//")
        ? inner
        : `https://${inner}`;
    url = parseAddress(absolute);
    if (!url || url.hostname === HOSTS.image_proxy) return undefined;
  }
  if (!isPlainHttps(url)) return undefined;
  if (/^cdn-raw\.modrinth\.com$|^cdn\d*\.modrinth\.com$/.test(url.hostname) && url.hostname !== HOSTS.modrinth_cdn) {
    if (url.pathname.startsWith("/data/")) url.hostname = HOSTS.modrinth_cdn;
  }
  const imgur = url.hostname === "imgur.com" || url.hostname === "www.imgur.com" ? IMGUR_PAGE.exec(url.pathname) : null;
  if (imgur) url = new URL(`https://i.imgur.com/${imgur[1]}${imgur[2] ?? ""}.${imgur[3]}`);
  url.hash = "";

  const trusted = TRUSTED_IMAGE_HOSTS.includes(url.hostname) || allowedImageAddress(url.href) !== undefined;
  if (!forceProxy && !wasProxied && trusted) return url.href;

  const host = url.hostname.toLowerCase();
  const lastLabel = host.split(".").pop() ?? "";
  const isPrivate = PRIVATE_ENDINGS.some((ending) => host === ending || host.endsWith(`.${ending}`));
  if (!host.includes(".") || host.startsWith("[") || /^\d+$/.test(lastLabel) || isPrivate) return undefined;
  if ((host === "discordapp.com" || host === "discord.com") && url.pathname.startsWith("/api/guilds/")) {
    url.hostname = "discord.com";
  }
  const proxy = new URL(`https://${HOSTS.image_proxy}/`);
  proxy.searchParams.set("url", url.href);
  proxy.searchParams.set("output", "webp");
  proxy.searchParams.set("n", "-1");
  proxy.searchParams.set("maxage", "1d");
  for (const [name, value] of carried) proxy.searchParams.set(name, value);
  return proxy.href;
}

function filterStyle(style: string, source: DescriptionSource): string {
  const allowed = source === "curseforge" ? { ...COMMON_STYLES, ...CURSEFORGE_STYLES } : COMMON_STYLES;
  const kept: string[] = [];
  for (const declaration of style.split(";")) {
    const colon = declaration.indexOf(":");
    if (colon < 0) continue;
    const name = declaration.slice(0, colon).trim().toLowerCase();
    const value = declaration
      .slice(colon + 1)
      .trim()
      .replace(/\s+/g, " ");
    if (Object.hasOwn(allowed, name) && allowed[name]!.test(value)) kept.push(`${name}: ${value}`);
  }
  return kept.join("; ");
}

function rewriteCurseForgeClasses(document: Document): void {
  for (const spoiler of [...document.querySelectorAll("div.spoiler")]) {
    const details = document.createElement("details");
    const summary = document.createElement("summary");
    summary.textContent = spoiler.getAttribute("data-title")?.trim() || spoiler.getAttribute("title") || "Spoiler";
    spoiler.replaceWith(details);
    details.append(summary, spoiler);
  }
  const add = (element: Element, rule: string) =>
    element.setAttribute("style", `${element.getAttribute("style") ?? ""};${rule}`);
  for (const element of document.querySelectorAll(".alignleft, .body-template-image-left")) add(element, "float: left");
  for (const element of document.querySelectorAll(".alignright, .body-template-image-right"))
    add(element, "float: right");
  for (const element of document.querySelectorAll(".center, .aligncenter")) {
    add(
      element,
      element.localName === "img" ? "display: block; margin-left: auto; margin-right: auto" : "text-align: center",
    );
  }
}

function choosePictures(document: Document, scheme: RenderOptions["scheme"]): void {
  for (const picture of [...document.querySelectorAll("picture")]) {
    const image = [...picture.children].find((child) => child.localName === "img");
    if (!image) {
      picture.remove();
      continue;
    }
    const wanted = `(prefers-color-scheme:${scheme})`;
    const source = [...picture.children].find((child) => {
      if (child.localName !== "source") return false;
      const media = (child.getAttribute("media") ?? "").toLowerCase().replace(/\s+/g, "");
      const single = /^(\S+)( 1x)?$/.exec((child.getAttribute("srcset") ?? "").trim());
      return media === wanted && single && imageAddress(single[1]);
    });
    if (source) {
      const original = image.getAttribute("src");
      image.setAttribute("src", (source.getAttribute("srcset") ?? "").trim().split(" ")[0]!);
      if (imageAddress(original)) image.setAttribute("data-picture-fallback", original!);
    }
    picture.replaceWith(image);
  }
}

function youtubeEmbed(iframe: Element): { path: string; watch: string } | undefined {
  const url = parseAddress(iframe.getAttribute("src"));
  if (!isPlainHttps(url) || !YOUTUBE_EMBED_HOSTS.some((host) => onHost(url, host))) return undefined;
  const match = /^\/embed\/([\w-]{11})\/?$/.exec(url.pathname);
  if (!match) return undefined;
  const id = match[1]!;
  const kept = new URLSearchParams();
  for (const name of ["start", "end"]) {
    const value = url.searchParams.get(name);
    if (value && /^\d{1,8}$/.test(value)) kept.set(name, String(Number(value)));
  }
  const start = kept.get("start");
  return {
    path: kept.size > 0 ? `${id}?${kept}` : id,
    watch: `${YOUTUBE_WATCH}?v=${id}${start ? `&t=${start}` : ""}`,
  };
}

function replaceVideos(root: DocumentFragment): void {
  const document = root.ownerDocument;
  for (const iframe of [...root.querySelectorAll("iframe")]) {
    const embed = youtubeEmbed(iframe);
    if (!embed) {
      iframe.remove();
      continue;
    }
    const span = document.createElement("span");
    span.className = "project-video";
    span.setAttribute("data-video", embed.path);
    span.setAttribute("title", iframe.getAttribute("title") || "YouTube video");
    const width = Number(iframe.getAttribute("width"));
    const height = Number(iframe.getAttribute("height"));
    if (width >= 200 && width <= 4096 && height >= 150 && height <= 4096) {
      span.setAttribute("style", `width: ${width}px; aspect-ratio: ${width} / ${height}`);
    }
    const watch = document.createElement("a");
    watch.href = embed.watch;
    watch.textContent = "Watch on YouTube";
    span.append(watch);

    const link = iframe.closest("a");
    if (!link) {
      iframe.replaceWith(span);
      continue;
    }
    // A player inside a link would turn every click on it into a visit; the link is split around it instead.
    const after = link.cloneNode(true) as Element;
    const range = document.createRange();
    range.setStartAfter(iframe);
    range.setEndAfter(link.lastChild!);
    const rest = range.extractContents();
    iframe.remove();
    after.replaceChildren(rest);
    link.after(span);
    if (after.textContent?.trim() || after.querySelector("img")) span.after(after);
    if (!link.textContent?.trim() && !link.querySelector("img")) link.remove();
  }
}

function cleanSizes(root: DocumentFragment): void {
  for (const element of root.querySelectorAll("[width], [height]")) {
    for (const name of ["width", "height"]) {
      const value = element.getAttribute(name);
      if (value === null) continue;
      const number = /^([1-9]\d{0,3})(px)?$/.exec(value.trim());
      if (element.localName === "img" && number) element.setAttribute(name, number[1]!);
      else element.removeAttribute(name);
    }
  }
}

function linkedPage(address: string | null): { href: string; text: string } | undefined {
  const url = parseAddress(address);
  if (!url) return undefined;
  const video = url.searchParams.get("v");
  if (onHost(url, "youtube.com") && url.pathname === "/watch" && video && VIDEO_ID.test(video)) {
    return { href: `${YOUTUBE_WATCH}?v=${video}`, text: "Watch on YouTube" };
  }
  if (onHost(url, "imgur.com") && /^\/(a|gallery)\/[\w-]+\/?$/.test(url.pathname)) {
    return { href: url.href, text: "View album on Imgur" };
  }
  return undefined;
}

function prepareImages(root: DocumentFragment, sizes: ImageSizes | undefined): void {
  const document = root.ownerDocument;
  for (const image of [...root.querySelectorAll("img")]) {
    const alt = image.getAttribute("alt") ?? "";
    const page = linkedPage(image.getAttribute("src"));
    if (page) {
      if (image.closest("a")) {
        image.replaceWith(alt || page.text);
      } else {
        const link = document.createElement("a");
        link.href = page.href;
        link.textContent = alt || page.text;
        image.replaceWith(link);
      }
      continue;
    }
    const address = imageAddress(image.getAttribute("src"));
    if (!address) {
      image.replaceWith(alt);
      continue;
    }
    const width = Number(image.getAttribute("width") ?? 0);
    const height = Number(image.getAttribute("height") ?? 0);
    const known = sizes?.get(address);
    let ratio: string | undefined;
    if (width > 0 && height > 0) ratio = `${width} / ${height}`;
    else if (height > 0) image.style.height = `${height}px`;
    else if (known) {
      const shownWidth = width || known.width;
      ratio = `auto ${known.width} / ${known.height}`;
      image.style.setProperty("--image-width", `${shownWidth}px`);
    }
    if (ratio) {
      image.style.aspectRatio = ratio;
    } else if (!(height > 0)) {
      const block = image.parentElement?.closest(BLOCKS);
      const text = block
        ? [...block.childNodes].some((node) => node.nodeType === 3 && node.textContent?.trim())
        : false;
      const several = block ? block.querySelectorAll("img").length > 1 : false;
      image.setAttribute("data-estimate", text ? "inline" : several ? "badge" : "figure");
    }
    image.setAttribute("loading", "lazy");
    image.setAttribute("decoding", "async");
    image.setAttribute("referrerpolicy", "no-referrer");
    image.classList.add("loading-crossfade-item");
    image.setAttribute("data-visible", "false");
    image.setAttribute("src", address);
  }
}

function secureLinks(root: DocumentFragment, source: DescriptionSource): void {
  for (const link of [...root.querySelectorAll("a")]) {
    let href = link.getAttribute("href") ?? "";
    if (source === "curseforge" && href.startsWith("/linkout?")) href = `https://${HOSTS.curseforge_website}${href}`;
    const url = parseAddress(href);
    if (url?.protocol !== "https:" || url.username || url.password) {
      link.replaceWith(...link.childNodes);
      continue;
    }
    link.setAttribute("href", url.href);
    link.setAttribute("target", "_blank");
    link.setAttribute("rel", "noopener noreferrer");
  }
}

function wrapSections(root: DocumentFragment): void {
  const document = root.ownerDocument;
  for (const details of root.querySelectorAll("details")) {
    const panel = document.createElement("div");
    panel.className = "description-accordion-panel";
    const outer = document.createElement("div");
    const inner = document.createElement("div");
    panel.append(outer);
    outer.append(inner);
    for (const child of [...details.childNodes]) {
      if (!(child instanceof Element && child.localName === "summary" && child.parentNode === details))
        inner.append(child);
    }
    details.append(panel);
  }
}

/** The fragment belongs to a windowless document: nothing in it has loaded or run yet. */
export function renderDescription(text: string, source: DescriptionSource, options: RenderOptions): DocumentFragment {
  const html =
    source === "modrinth" ? (marked.parse(text, { async: false, gfm: true, breaks: false }) as string) : text;
  const inert = document.implementation.createHTMLDocument("");
  inert.body.innerHTML = html;
  if (source === "curseforge") rewriteCurseForgeClasses(inert);
  for (const element of inert.querySelectorAll("[data-picture-fallback]"))
    element.removeAttribute("data-picture-fallback");
  choosePictures(inert, options.scheme);

  const purify = DOMPurify(inert.defaultView ?? window);
  const fragment = purify.sanitize(inert.body.innerHTML, {
    ALLOWED_TAGS,
    ALLOWED_ATTR,
    ALLOW_DATA_ATTR: false,
    ALLOW_ARIA_ATTR: false,
    RETURN_DOM_FRAGMENT: true,
  });
  const root = inert.createDocumentFragment();
  root.append(inert.importNode(fragment, true));

  for (const element of root.querySelectorAll("[style]")) {
    const style = filterStyle(element.getAttribute("style") ?? "", source);
    if (style) element.setAttribute("style", style);
    else element.removeAttribute("style");
  }
  replaceVideos(root);
  cleanSizes(root);
  prepareImages(root, options.sizes);
  secureLinks(root, source);
  wrapSections(root);
  return root;
}
