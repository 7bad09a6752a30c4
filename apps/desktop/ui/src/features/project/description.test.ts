import { describe, expect, test } from "vitest";
import { imageAddress, ImageSizes, renderDescription, type DescriptionSource } from "./description";

function render(text: string, source: DescriptionSource = "modrinth", scheme: "light" | "dark" = "dark") {
  const holder = document.createElement("div");
  holder.append(renderDescription(text, source, { scheme }));
  return holder;
}

describe("hostile descriptions", () => {
  test("run nothing and keep no handlers, frames, data or ARIA attributes", () => {
    const html = render(
      `<p onclick="alert(1)" data-x="1" aria-label="a">Hi<script>alert(1)</script></p>
       <iframe src="https://evil.example/embed/abcdefghijk"></iframe>
       <img src="x" onerror="alert(1)"><a href="javascript:alert(1)">bad</a><a href="http://plain.example">plain</a>
       <svg><script>alert(1)</script></svg><form><input></form>`,
      "curseforge",
    );
    expect(
      html.querySelector("script, iframe, svg, form, input, [onclick], [onerror], [data-x], [aria-label]"),
    ).toBeNull();
    expect(html.querySelectorAll("a")).toHaveLength(0);
    expect(html.textContent).toContain("bad");
    expect(html.textContent).toContain("plain");
  });

  test("nothing is fetched while the text is prepared", () => {
    const before = performance.getEntriesByType("resource").length;
    const fragment = renderDescription(`<img src="https://i.imgur.com/a.png">`, "curseforge", { scheme: "dark" });
    expect(fragment.ownerDocument).not.toBe(document);
    expect(fragment.ownerDocument.defaultView).toBeNull();
    expect(performance.getEntriesByType("resource").length).toBe(before);
  });

  test("a YouTube embed becomes a player placeholder with its start time, and other frames go", () => {
    const html = render(
      `<iframe src="//www.youtube-nocookie.com/embed/dQw4w9WgXcQ?start=0090&autoplay=1" width="640" height="360"></iframe>
       <iframe src="https://player.vimeo.com/video/1"></iframe>`,
    );
    const video = html.querySelector<HTMLElement>(".project-video");
    expect(video?.dataset.video).toBe("dQw4w9WgXcQ?start=90");
    expect(video?.title).toBe("YouTube video");
    expect(video?.querySelector("a")?.getAttribute("href")).toBe("https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=90");
    expect(html.querySelectorAll(".project-video")).toHaveLength(1);
    expect(html.querySelector("iframe")).toBeNull();
  });

  test("a player inside a link is moved out of it", () => {
    const html = render(
      `<a href="https://a.example/">Look <iframe src="https://youtube.com/embed/dQw4w9WgXcQ"></iframe> here</a>`,
      "curseforge",
    );
    const [before, after] = html.querySelectorAll(":scope > a");
    expect(before?.textContent?.trim()).toBe("Look");
    expect(before?.nextElementSibling?.className).toBe("project-video");
    expect(after?.textContent?.trim()).toBe("here");
  });
});

test.each([
  ["color: red; position: fixed", "modrinth", "color: red"],
  ["width: 50%; color: #abc", "curseforge", "width: 50%; color: #abc"],
  ["width: 50%; color: #abc", "modrinth", "color: #abc"],
  ["background: url(x); font-weight: 700", "curseforge", "font-weight: 700"],
] as const)("the style %s on %s keeps %s", (style, source, kept) => {
  expect(render(`<p style="${style}">x</p>`, source).querySelector("p")?.getAttribute("style")).toBe(kept);
});

test.each([
  ["https://cdn.modrinth.com/data/a/b.png", "https://cdn.modrinth.com/data/a/b.png"],
  ["//i.imgur.com/a.png#frag", "https://i.imgur.com/a.png"],
  ["https://imgur.com/abc123.jpg", "https://i.imgur.com/abc123.jpg"],
  [
    "https://pics.example.com/a.png",
    "https://wsrv.nl/?url=https%3A%2F%2Fpics.example.com%2Fa.png&output=webp&n=-1&maxage=1d",
  ],
  [
    "https://wsrv.nl/?url=ssl:pics.example.com/a.png&w=40",
    "https://wsrv.nl/?url=https%3A%2F%2Fpics.example.com%2Fa.png&output=webp&n=-1&maxage=1d&w=40",
  ],
  ["https://wsrv.nl/?url=wsrv.nl/x.png", undefined],
  ["http://pics.example.com/a.png", undefined],
  ["https://user:pw@pics.example.com/a.png", undefined],
  ["https://nas.lan/a.png", undefined],
  ["https://printer.home.arpa/a.png", undefined],
  ["https://10.0.0.1/a.png", undefined],
  ["https://localhost/a.png", undefined],
])("the image %s is shown from %s", (address, shown) => {
  expect(imageAddress(address)).toBe(shown);
});

test("a refused image leaves its alternative text, a kept one waits to be seen", () => {
  const html = render(
    `<p>Logo <img src="https://nas.lan/a.png" alt="the logo"> <img src="https://cdn.modrinth.com/x.png" width="64px" height="0"></p>`,
  );
  expect(html.textContent).toContain("the logo");
  const image = html.querySelector("img")!;
  expect(image.getAttribute("src")).toBe("https://cdn.modrinth.com/x.png");
  expect(image.getAttribute("width")).toBe("64");
  expect(image.hasAttribute("height")).toBe(false);
  expect(image.dataset.visible).toBe("false");
  expect(image.getAttribute("loading")).toBe("lazy");
  expect(image.dataset.estimate).toBe("inline");
});

test.each([
  ["<p><strong>New:</strong> <IMG></p>", "inline"],
  ["<p><IMG><IMG></p>", "badge"],
  ["<div><a href='https://a.example/'><IMG></a></div>", "figure"],
])("without a known size, %s reserves room as %s", (html, estimate) => {
  const image = render(html.replaceAll("<IMG>", '<img src="https://cdn.modrinth.com/x.png">')).querySelector("img");
  expect(image?.dataset.estimate).toBe(estimate);
});

test("a picture shows the source for the current scheme and keeps the plain image as fallback", () => {
  const picture = `<picture><source media="(prefers-color-scheme: dark)" srcset="https://i.imgur.com/dark.png 1x"><img src="https://i.imgur.com/plain.png"></picture>`;
  const dark = render(picture, "modrinth", "dark").querySelector("img")!;
  expect(dark.getAttribute("src")).toBe("https://i.imgur.com/dark.png");
  expect(dark.dataset.pictureFallback).toBe("https://i.imgur.com/plain.png");
  expect(render(picture, "modrinth", "light").querySelector("img")?.getAttribute("src")).toBe(
    "https://i.imgur.com/plain.png",
  );
});

test("CurseForge spoilers become folding sections with their panel", () => {
  const html = render(`<div class="spoiler" data-title=" Recipes "><p>Secret</p></div>`, "curseforge");
  const details = html.querySelector("details")!;
  expect(details.querySelector("summary")?.textContent).toBe("Recipes");
  expect(details.querySelector(".description-accordion-panel > div > div")?.textContent).toBe("Secret");
});

test("links to YouTube videos and Imgur albums in place of images become links", () => {
  const html = render(
    `<img src="https://www.youtube.com/watch?v=dQw4w9WgXcQ"> <img src="https://imgur.com/a/xyz" alt="Album">`,
  );
  expect([...html.querySelectorAll("a")].map((link) => [link.textContent, link.getAttribute("href")])).toEqual([
    ["Watch on YouTube", "https://www.youtube.com/watch?v=dQw4w9WgXcQ"],
    ["Album", "https://imgur.com/a/xyz"],
  ]);
});

test("the size memory forgets the oldest address first", () => {
  const memory = new ImageSizes(2);
  memory.set("a", 1, 1);
  memory.set("b", 2, 2);
  memory.set("a", 3, 3);
  memory.set("c", 4, 4);
  expect([memory.get("a"), memory.get("b"), memory.get("c")]).toEqual([
    { width: 3, height: 3 },
    undefined,
    { width: 4, height: 4 },
  ]);
});
