/** The launcher's settings record as the dialog edits it, and the table of the dialog's sections. */
import type { Settings } from "../../bridge";
import { argumentsToText } from "../../lib/argumentLines";

/** What the program itself assumes without a settings file. */
export const DEFAULT_SETTINGS: Settings = {
  minimizeOnLaunch: true,
  restoreOnExit: true,
  memoryMode: "auto",
  memoryMinMb: 512,
  memoryMaxMb: 2048,
  window: { width: 1280, height: 720, fullscreen: false },
  javaOverrides: {},
  jvmArgs: [],
  cacheRetentionDays: 30,
  automaticUpdateDownloads: true,
  updateChannel: "preview",
};

export const SECTIONS = [
  { group: "General", id: "accounts", title: "Accounts", keywords: "microsoft sign in password" },
  { group: "General", id: "privacy", title: "Privacy", keywords: "friends online invisible requests" },
  { group: "General", id: "launch", title: "Launch", keywords: "keep open minimize close quit restore behavior exit" },
  { group: "Instances", id: "memory", title: "Memory", keywords: "ram allocation minimum maximum defaults" },
  { group: "Instances", id: "window", title: "Game window", keywords: "resolution fullscreen width height defaults" },
  { group: "Instances", id: "java", title: "Java", keywords: "runtime jvm arguments automatic custom executable" },
  {
    group: "Storage",
    id: "storage",
    title: "Storage & cleanup",
    keywords: "cache retention optimization shared disk usage space location",
  },
  {
    group: "Updates",
    id: "updates",
    title: "Updates",
    keywords: "current version channel stable preview development automatic download release notes",
  },
] as const;

export type SectionId = (typeof SECTIONS)[number]["id"];

export function matchingSections(search: string): readonly (typeof SECTIONS)[number][] {
  const wanted = search.trim().toLowerCase();
  return SECTIONS.filter(({ group, title, keywords }) =>
    `${group} ${title} ${keywords}`.toLowerCase().includes(wanted),
  );
}

export const JAVA_VERSIONS = ["8", "16", "17", "21", "25"] as const;

/** An empty path removes the override, so that the version goes back to the automatic choice. */
export function withJavaOverride(overrides: Record<string, string>, version: string, path: string) {
  const { [version]: _, ...others } = overrides;
  return path === "" ? others : { ...others, [version]: path };
}

export const RETENTION_CHOICES: { value: string; label: string; days: number | null }[] = [
  { value: "0", label: "Immediately", days: 0 },
  { value: "7", label: "After 7 days", days: 7 },
  { value: "30", label: "After 30 days", days: 30 },
  { value: "90", label: "After 90 days", days: 90 },
  { value: "never", label: "Never", days: null },
];

export function retentionValue(days: number | null): string {
  return days === null ? "never" : String(days);
}

export function isSettingsDirty(saved: Settings | null, working: Settings, argumentsText: string): boolean {
  if (!saved) return false;
  return JSON.stringify(saved) !== JSON.stringify(working) || argumentsText !== argumentsToText(saved.jvmArgs);
}
