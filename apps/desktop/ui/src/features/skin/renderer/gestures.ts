/**
 * The choreography: a breathing rest pose, and gestures that add to it. Angles are radians and times seconds.
 * Every movement is an envelope that starts and ends at zero, so no gesture can leave the figure bent.
 */
import { MathUtils, type Object3D } from "three";
import { CAPE_TILT } from "./cape";
import type { Props } from "./props";
import type { Gesture, GestureName } from "./schedule";

type Joint = "torso" | "body" | "head" | "right" | "left" | "elbow" | "leftElbow" | "cape";
export type Rig = Record<Joint, Object3D> & { props: Props };

const SLIM_SHOULDER_X = 5.5;

/** Eases from 0 up to 1 over `rise`, stays for `hold`, and eases back to 0 over `fall`. */
function gestureEnvelope(t: number, rise: number, hold: number, fall: number): number {
  return MathUtils.smoothstep(Math.min(t / rise, (rise + hold + fall - t) / fall), 0, 1);
}

function turn(joint: Object3D, { x = 0, y = 0, z = 0 }) {
  joint.rotation.set(joint.rotation.x + x, joint.rotation.y + y, joint.rotation.z + z);
}

export function restPose(rig: Rig, time: number) {
  const breath = Math.sin(1.48 * time);
  const armSpread = 0.05 + 0.022 * breath;
  rig.torso.scale.y = 1 + 0.018 * breath;
  rig.body.scale.z = 1 + 0.048 * breath;
  rig.torso.rotation.set(0.013 * breath, -0.025, 0.014);
  rig.head.rotation.set(0.017 * breath, 0, 0);
  rig.right.rotation.set(-0.045 - 0.015 * breath, 0, -armSpread);
  rig.left.rotation.set(0.035, 0, armSpread);
  rig.elbow.rotation.x = rig.leftElbow.rotation.x = 0;
  rig.cape.rotation.x = CAPE_TILT - 0.018 * breath;
  rig.props.hide();
}

function headTilt({ head }: Rig, { elapsed }: Gesture) {
  const tilt = gestureEnvelope(elapsed, 0.55, 0.82, 0.8);
  const nod = gestureEnvelope(elapsed - 1.14, 0.28, 0.08, 0.48);
  turn(head, { x: 0.12 * nod - 0.19 * tilt, z: -0.21 * tilt });
}

function lookAside({ head, torso }: Rig, { elapsed, lookSide }: Gesture) {
  turn(head, { y: 0.5 * lookSide * gestureEnvelope(elapsed, 0.42, 0.88, 0.75) });
  turn(torso, { y: 0.14 * lookSide * gestureEnvelope(elapsed - 0.18, 0.62, 0.65, 0.82) });
}

function cursor({ head }: Rig, { elapsed, gaze }: Gesture) {
  const look = gestureEnvelope(elapsed, 0.5, 1.65, 0.8);
  const shake = gestureEnvelope(elapsed - 0.72, 0.2, 0.52, 0.36) * Math.sin(10 * (elapsed - 0.72));
  turn(head, { x: gaze.nod * look, y: gaze.turn * look + 0.14 * shake });
}

function sleeve({ head, left, right }: Rig, { elapsed, sleeveSide: side }: Gesture) {
  const look = gestureEnvelope(elapsed, 0.46, 1, 0.62);
  const lift = gestureEnvelope(elapsed - 0.22, 0.54, 0.9, 0.76);
  const twist = gestureEnvelope(elapsed - 0.5, 0.44, 0.46, 0.6);
  turn(head, { x: 0.52 * look, y: 0.43 * side * look, z: -0.075 * side * look });
  turn(side === 1 ? left : right, { x: -0.24 * lift, y: 0.42 * side * twist, z: 0.23 * side * lift });
}

function map({ head, torso, right, left, elbow, leftElbow, props }: Rig, { elapsed }: Gesture) {
  const pocket = gestureEnvelope(elapsed, 0.45, 0.32, 0.66) + gestureEnvelope(elapsed - 4.08, 0.83, 0.41, 0.54);
  const hold = gestureEnvelope(elapsed - 0.59, 0.9, 2.58, 1.06);
  const unfold = gestureEnvelope(elapsed - 1.05, 0.75, 2.16, 0.74);
  turn(right, {
    x: 0.48 * pocket - 0.31 * hold - 0.22 * unfold,
    y: 0.23 * unfold,
    z: -0.07 * pocket - 0.32 * (hold - unfold),
  });
  turn(elbow, { x: -0.17 * pocket - 0.32 * hold - 0.56 * unfold });
  turn(torso, { y: -0.17 * pocket });

  const support = gestureEnvelope(elapsed - 1.13, 0.74, 1.95, 0.55);
  const reach = left.position.x > SLIM_SHOULDER_X ? 0.78 : 0.72;
  turn(left, { x: -0.77 * support, y: -reach * support ** 2, z: (0.25 - left.rotation.z) * support });
  turn(leftElbow, { x: -0.88 * gestureEnvelope(elapsed - 0.94, 0.78, 2.07, 0.67) });

  const read = gestureEnvelope(elapsed - 0.94, 1.06, 1.96, 0.85);
  const scan = gestureEnvelope(elapsed - 2.05, 1.3, 0.22, 0.83);
  turn(head, { x: 0.46 * read, y: 0.18 * read - 0.32 * scan });
  props.showMap(hold, unfold);
}

const FOOD_APPEARS = 0.24;
const FIRST_BITE = 0.82;
const LAST_BITE = 1.28;

function snack({ head, right, elbow, props }: Rig, { elapsed }: Gesture) {
  const pocket = gestureEnvelope(elapsed, 0.24, 0.05, 0.32);
  const lift = gestureEnvelope(elapsed - 0.25, 0.48, 0.62, 0.53);
  const bite = gestureEnvelope(elapsed - 0.67, 0.15, 0.04, 0.13) + gestureEnvelope(elapsed - 1.11, 0.17, 0.04, 0.16);
  turn(right, {
    x: 0.48 * pocket - 0.5 * lift - 0.065 * bite,
    y: 0.47 * lift + 0.05 * bite,
    z: 0.12 * lift + 0.03 * bite - 0.22 * pocket,
  });
  turn(elbow, { x: -1.63 * lift - 0.14 * bite });
  turn(head, { x: 0.06 * lift + 0.02 * bite, y: -0.17 * lift, z: -0.01 * lift });

  if (elapsed >= FOOD_APPEARS && elapsed < LAST_BITE) {
    props.showFood(elapsed >= FIRST_BITE, MathUtils.smoothstep(elapsed, FOOD_APPEARS, 0.54), lift);
  }
  props.showCrumbs(elapsed - (elapsed < LAST_BITE ? FIRST_BITE : LAST_BITE));
}

export const GESTURES: Record<GestureName, (rig: Rig, gesture: Gesture) => void> = {
  headTilt,
  lookAside,
  cursor,
  sleeve,
  map,
  snack,
};
