import { expect, it, vi } from "vitest";
import { GestureSchedule } from "./schedule";

const GAZE = { turn: 0.5, nod: 0 };

it("goes round the cycle, alternating sides and picking a snack before each meal", () => {
  const pickSnack = vi.fn();
  const schedule = new GestureSchedule(pickSnack, () => 0);
  const played = Array.from({ length: 10 }, (_, turn) => {
    const { name, lookSide, sleeveSide } = schedule.advanceTo(turn * 20);
    if (name === "lookAside") return `look ${lookSide}`;
    return name === "sleeve" ? `sleeve ${sleeveSide}` : name;
  });
  expect(played.join(", ")).toBe("headTilt, look 1, map, sleeve 1, look -1, snack, headTilt, look 1, map, sleeve -1");
  expect(pickSnack).toHaveBeenCalledOnce();
});

it("glances only between gestures, postpones the next one, and then leaves the pointer alone for a while", () => {
  const schedule = new GestureSchedule(vi.fn(), () => 0);
  const afterPointerAt = (time: number) => {
    schedule.advanceTo(time);
    schedule.glance(GAZE);
    return schedule.advanceTo(time);
  };
  expect(afterPointerAt(6)).toMatchObject({ name: "headTilt", elapsed: 0 });
  expect(afterPointerAt(10)).toMatchObject({ name: "cursor", gaze: GAZE });
  expect(afterPointerAt(14)).toMatchObject({ name: "lookAside", elapsed: -7 });
  expect(afterPointerAt(33).name).toBe("map");
  expect(afterPointerAt(34).name).toBe("cursor");
});
