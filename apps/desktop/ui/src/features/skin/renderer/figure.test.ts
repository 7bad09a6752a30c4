import { Raycaster, Vector3 } from "three";
import { describe, expect, it } from "vitest";
import { Figure } from "./figure";

const VIEWS = { front: [0, 0, -1], back: [0, 0, 1], left: [-1, 0, 0], below: [0, 1, 0] } as const;

/** The texels that a line of sight through `point` meets on the first part in its way, outermost first. */
function texelsSeen(figure: Figure, view: keyof typeof VIEWS, point: [number, number, number]): string[] {
  const direction = new Vector3(...VIEWS[view]);
  figure.root.updateMatrixWorld();
  const ray = new Raycaster(new Vector3(...point).addScaledVector(direction, -50), direction);
  const hits = ray.intersectObject(figure.root).filter((hit) => hit.object.visible);
  return hits
    .filter((hit) => hit.distance < hits[0]!.distance + 1)
    .map(({ uv }) => `${Math.floor(uv!.x * 64)},${Math.floor((1 - uv!.y) * 64)}`);
}

describe.each([true, false])("a figure with forearms: %s", (forearms) => {
  const figure = new Figure({ forearms });
  figure.joint("leftArm").rotation.z = figure.joint("rightArm").rotation.z = 0;

  it.each([
    ["classic", "front", [-3.5, 31.5, 0], ["40,8", "8,8"]],
    ["classic", "back", [3.5, 23.4, 0], ["32,36", "32,20"]],
    ["classic", "left", [0, 30.5, 3.5], ["48,9", "16,9"]],
    ["classic", "below", [-3.5, 0, -1.4], ["8,32", "8,16"]],
    ["classic", "front", [7.5, 12.5, 0], ["55,63", "39,63"]],
    ["slim", "front", [7.5, 12.5, 0], []],
    ["slim", "front", [6.5, 23.5, 0], ["54,52", "38,52"]],
    ["slim", "back", [-6.5, 17.5, 0], ["53,42", "53,26"]],
    ["legacy", "front", [7.5, 12.5, 0], ["44,31"]],
    ["legacy", "front", [3.5, 0.5, 0], ["4,31"]],
    ["legacy", "front", [-3.5, 31.5, 0], ["40,8", "8,8"]],
  ] as const)("shows a %s skin from %s at %j", (kind, view, point, texels) => {
    figure.wear(document.createElement("canvas"), kind !== "classic", kind === "legacy");
    expect(texelsSeen(figure, view, [...point])).toEqual(texels);
  });
});
