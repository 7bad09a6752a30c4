/**
 * Which numbers of a new version label changed. Labels often hold a game version beside the mod's own, so each number
 * is compared with the number that stands after the same word in the installed label.
 */

interface LabelPiece {
  text: string;
  changed: boolean;
}

interface NumericRun {
  word: string;
  start: number;
  text: string;
}

const PIECES = /([A-Za-z]+)|(\d+(?:\.\d+)*)|([^A-Za-z\d]+)/g;

function numericRuns(label: string): NumericRun[] {
  const runs: NumericRun[] = [];
  let word = "";
  for (const match of label.matchAll(PIECES)) {
    if (match[1]) word = match[1].toLowerCase();
    else if (match[2]) runs.push({ word, start: match.index, text: match[2] });
  }
  return runs;
}

export function changedPieces(installed: string, target: string): LabelPiece[] {
  if (!installed || installed === target) return [{ text: target, changed: false }];
  const filed = new Map<string, string[]>();
  for (const run of numericRuns(installed)) filed.set(run.word, [...(filed.get(run.word) ?? []), run.text]);

  const pieces: LabelPiece[] = [];
  let position = 0;
  const plain = (text: string) => text && pieces.push({ text, changed: false });
  for (const run of numericRuns(target)) {
    plain(target.slice(position, run.start));
    const counterpart = filed.get(run.word)?.shift()?.split(".") ?? [];
    run.text.split(".").forEach((component, index) => {
      if (index > 0) plain(".");
      pieces.push({ text: component, changed: counterpart[index] !== component });
    });
    position = run.start + run.text.length;
  }
  plain(target.slice(position));
  // Neighbouring pieces of the same kind read as one.
  return pieces.reduce<LabelPiece[]>((joined, piece) => {
    const last = joined.at(-1);
    if (last && last.changed === piece.changed) last.text += piece.text;
    else joined.push({ ...piece });
    return joined;
  }, []);
}
