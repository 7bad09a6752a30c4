/** JVM arguments are edited as a text with one argument on each line. */

export function argumentsToText(list: string[]): string {
  return list.join("\n");
}

export function argumentsFromText(text: string): string[] {
  return text
    .split("\n")
    .map((line) => line.trim())
    .filter(Boolean);
}
