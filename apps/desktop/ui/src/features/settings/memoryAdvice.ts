/**
 * What the program advises for the game's memory, and the sentences built from it. The advice depends only on the
 * recommendation and on whether the game is modded, so the page asks once for each such pair.
 */
import { invokeCommand, type MemoryAdvice } from "../../bridge";
import { ExpiringCache } from "../../lib/expiringCache";

const advice = new ExpiringCache<MemoryAdvice>(Infinity, 16);

export function adviceFor(recommendation: number | null, modded: boolean): Promise<MemoryAdvice> {
  return advice.get(`${recommendation ?? "generic"}:${modded}`, () =>
    invokeCommand("memory_advice", { recommendation, modded }),
  );
}

/** MiB as GiB, to at most two decimals. */
export function gib(megabytes: number): number {
  return Math.round((megabytes / 1024) * 100) / 100;
}

export function adviceLabel(advice: MemoryAdvice, modded: boolean): string {
  if (advice.packRecommendation) return "Recommended by this pack";
  return modded ? "Suggested for modded Minecraft" : "Suggested for vanilla Minecraft";
}

/** What the system keeps for itself and other apps. */
export function reservedGib(advice: MemoryAdvice): number {
  return gib(advice.total - advice.comfortableLimit);
}

/** Whether the computer cannot give what is asked for: then the warning stands in either mode. */
export function isOverBudget(advice: MemoryAdvice): boolean {
  return advice.maximum < advice.requested;
}

export function memoryWarning(advice: MemoryAdvice, maximumMb: number): string | null {
  const pack = advice.packRecommendation;
  if (isOverBudget(advice))
    return `${pack ? "Pack recommends" : "Suggested allocation is"} ${gib(advice.requested)} GiB; ${gib(advice.maximum)} GiB fits this computer’s memory budget.`;
  if (maximumMb > advice.comfortableLimit)
    return `Leaves less than ${reservedGib(advice)} GiB for the system and other apps.`;
  if (maximumMb < advice.requested)
    return `Below the ${gib(advice.requested)} GiB ${pack ? "pack recommendation" : "suggestion"}.`;
  return null;
}

export function adviceButtonText(advice: MemoryAdvice): string {
  const why = isOverBudget(advice) ? "available" : advice.packRecommendation ? "recommended" : "suggested";
  return `Use ${gib(advice.maximum)} GiB ${why}`;
}

/** A new range whose maximum is `maximumMb`: the minimum follows it down, never up. */
export function withMaximum(minimumMb: number, maximumMb: number): [number, number] {
  return [Math.min(minimumMb, maximumMb), maximumMb];
}
