/** Brings a figure to life: it breathes, makes a small gesture now and then, and glances at an arriving pointer. */
import { MathUtils } from "three";
import type { Cape } from "./cape";
import type { Figure } from "./figure";
import { GESTURES, restPose, type Rig } from "./gestures";
import { Props } from "./props";
import { GestureSchedule, type Gaze } from "./schedule";

/** How far the head of a figure turned by `yaw` must move to face a pointer, within what a neck allows. */
function gazeAt(pointer: PointerEvent, box: DOMRect, yaw: number): Gaze {
  const across = (pointer.clientX - (box.left + box.width / 2)) / 150;
  const down = (pointer.clientY - (box.top + box.height / 4)) / 165;
  const turn = Math.atan(across) - yaw;
  const shortestTurn = Math.atan2(Math.sin(turn), Math.cos(turn));
  return { turn: MathUtils.clamp(shortestTurn, -0.9, 0.9), nod: MathUtils.clamp(Math.atan(down), -0.5, 0.55) };
}

export class IdleAnimation {
  private readonly rig: Rig;
  private readonly schedule = new GestureSchedule(() => this.rig.props.chooseSnack());
  private readonly area: HTMLElement | null;

  constructor(
    private readonly canvas: HTMLCanvasElement,
    private readonly figure: Figure,
    cape: Cape,
  ) {
    this.rig = {
      torso: figure.torso,
      body: figure.joint("body"),
      head: figure.joint("head"),
      right: figure.joint("rightArm"),
      left: figure.joint("leftArm"),
      elbow: figure.rightElbow,
      leftElbow: figure.leftElbow,
      cape: cape.pivot,
      props: new Props(figure.rightElbow, figure.joint("head")),
    };
    this.area = canvas.parentElement;
    this.area?.addEventListener("pointerenter", this.noticePointer);
  }

  pose(time: number) {
    const gesture = this.schedule.advanceTo(time);
    restPose(this.rig, time);
    if (gesture.elapsed >= 0) GESTURES[gesture.name](this.rig, gesture);
  }

  dispose() {
    this.area?.removeEventListener("pointerenter", this.noticePointer);
    this.rig.props.dispose();
  }

  private readonly noticePointer = (pointer: PointerEvent) => {
    if (pointer.buttons !== 0 || pointer.pointerType === "touch") return;
    this.schedule.glance(gazeAt(pointer, this.canvas.getBoundingClientRect(), this.figure.root.rotation.y));
  };
}
