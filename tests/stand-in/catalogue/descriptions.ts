/** Project pages and changelogs, in Markdown, with what authors really use: pictures, lists, tables, code and links. */
import { marked } from "marked";

import type { Project } from "./project";
import type { Release } from "./release";

const CHANGES = [
  "Fixed a crash when joining a server with an empty inventory",
  "Added Polish, Brazilian Portuguese and Japanese translations",
  "Worlds with many loaded chunks open noticeably faster",
  "Settings now apply without a restart",
  "Fixed flickering at chunk borders",
  "Tooltips respect the game's text scale",
  "Reworked the default settings after your feedback",
];

const INSTALLING = {
  mod: "Install it on the client and, for multiplayer, on the server too. It is safe to add to an existing world.",
  resourcepack: "Turn it on under **Options → Resource Packs** and move it above your other packs.",
  datapack: "Add it to a world's `datapacks` folder, then run `/reload`. No mods are needed.",
  shader: "Choose it under **Video Settings → Shader Packs**. Start with the *Balanced* profile.",
  modpack: "Give the game at least **4 GB** of memory. Worlds carry over between versions of the pack.",
};

export const toHtml = (markdown: string) => marked.parse(markdown, { async: false });

export function description(project: Project, pictureUrl: (index: number) => string): string {
  const { title, summary, gallery, repository, options } = project;
  if (options.body !== undefined) return options.body;
  const sections = [
    `# ${title}`,
    summary,
    gallery.length > 0 && `![${gallery[0]}](${pictureUrl(0)})`,
    options.features && `## What you get\n\n${bullets(options.features)}`,
    `## Getting started\n\n${INSTALLING[project.type]}`,
    project.type === "mod" && configuration(project),
    `## Supported versions\n\n${versionTable(project)}`,
    "<details><summary>May I use this in a modpack?</summary><p>Yes, and there is no need to ask.</p></details>",
    `> Found a bug? Please [open an issue](${repository}/issues) and attach your latest log.`,
  ];
  return sections.filter(Boolean).join("\n\n");
}

export function changelog({ options, name, number }: Release): string {
  const first = number % (CHANGES.length - 2);
  return options.changelog ?? `### ${name}\n\n${bullets(CHANGES.slice(first, first + 3))}`;
}

function bullets(lines: string[]): string {
  return lines.map((line) => `- ${line}`).join("\n");
}

function configuration({ slug }: Project): string {
  const example = '```toml\n[general]\nenabled = true\npreset = "balanced"\n```';
  return `Everything can be tuned in \`config/${slug}.toml\`:\n\n${example}`;
}

function versionTable({ releases }: Project): string {
  const latest = new Map(releases.flatMap(({ games, version }) => games.map((game) => [game, version] as const)));
  const rows = [...latest].map(([game, version]) => `| ${game} | ${version} |`);
  return ["| Minecraft | Latest |", "|---|---|", ...rows].join("\n");
}
