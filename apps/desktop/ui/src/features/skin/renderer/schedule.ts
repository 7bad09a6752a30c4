/** Decides which gesture plays when. It owns no clock: all times are the renderer's, in seconds. */

const CYCLE = ["headTilt", "lookAside", "map", "sleeve", "lookAside", "snack"] as const;

export type GestureName = (typeof CYCLE)[number] | "cursor";

const DURATIONS: Record<GestureName, number> = {
  headTilt: 2.8,
  lookAside: 2.6,
  map: 5.9,
  sleeve: 2.6,
  snack: 2.2,
  cursor: 3,
};

const FIRST_GESTURE_AT = 6;
const GLANCE_DELAY = 0.2;
const REST_AFTER_GLANCE = 20;

/** +1 is the figure's left. */
export type Side = 1 | -1;

export interface Gaze {
  turn: number;
  nod: number;
}

export interface Gesture {
  name: GestureName;
  /** Negative while the gesture is still to come. */
  elapsed: number;
  lookSide: Side;
  sleeveSide: Side;
  gaze: Gaze;
}

const opposite = (side: Side): Side => (side === 1 ? -1 : 1);

export class GestureSchedule {
  private position: number;
  private lookSide: Side;
  private sleeveSide: Side = 1;
  private gaze: Gaze = { turn: 0, nod: 0 };
  private now = 0;
  private start = FIRST_GESTURE_AT;
  private glanceStart: number | null = null;
  private noGlanceBefore = 0;

  constructor(
    private readonly onSnackAhead: () => void,
    private readonly random: () => number = Math.random,
  ) {
    this.position = random() < 0.5 ? 0 : 1;
    this.lookSide = random() < 0.5 ? 1 : -1;
  }

  /** Looks at the pointer, unless the figure is busy or has done so lately. */
  glance(gaze: Gaze) {
    if (this.glanceStart !== null || this.now >= this.start || this.now < this.noGlanceBefore) return;
    this.gaze = gaze;
    this.glanceStart = this.now + GLANCE_DELAY;
  }

  advanceTo(now: number): Gesture {
    this.now = now;
    if (this.elapsed >= DURATIONS[this.name]) this.finishGesture();
    const { name, elapsed, lookSide, sleeveSide, gaze } = this;
    return { name, elapsed, lookSide, sleeveSide, gaze };
  }

  private get name(): GestureName {
    return this.glanceStart === null ? CYCLE[this.position]! : "cursor";
  }

  private get elapsed(): number {
    return this.now - (this.glanceStart ?? this.start);
  }

  private finishGesture() {
    const finished = this.name;
    this.start = this.now + 7 + 4 * this.random();
    if (finished === "cursor") {
      this.glanceStart = null;
      this.noGlanceBefore = this.now + REST_AFTER_GLANCE;
      return;
    }
    if (finished === "sleeve") this.sleeveSide = opposite(this.sleeveSide);
    if (finished === "lookAside") this.lookSide = opposite(this.lookSide);
    this.position = (this.position + 1) % CYCLE.length;
    if (this.name === "snack") this.onSnackAhead();
  }
}
