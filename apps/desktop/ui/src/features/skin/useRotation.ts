/** Turning a figure by keys and pointer. A drag goes straight to the stage; React hears of it only when it ends. */
import { useRef, useState, type KeyboardEvent, type PointerEvent } from "react";
import { yawAfterKey, yawDegrees } from "./rotation";
import type { SkinStage } from "./skinStage";

interface Drag {
  pointerId: number;
  startX: number;
  startYaw: number;
}

export function useRotation(stage: SkinStage, ready: boolean, turnTo: (yaw: number) => void) {
  const [degrees, setDegrees] = useState(() => yawDegrees(stage.yaw));
  const drag = useRef<Drag | null>(null);

  function onKeyDown(event: KeyboardEvent) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const yaw = yawAfterKey(event.key, stage.yaw);
    if (yaw === null) return;
    event.preventDefault();
    turnTo(yaw);
    setDegrees(yawDegrees(yaw));
  }

  function onPointerDown({ button, pointerId, clientX, currentTarget: slider }: PointerEvent<HTMLElement>) {
    if (!ready || button !== 0 || drag.current) return;
    slider.focus({ preventScroll: true });
    slider.setPointerCapture(pointerId);
    slider.dataset.dragging = "true";
    drag.current = { pointerId, startX: clientX, startYaw: stage.yaw };
    stage.hold(true);
  }

  function onPointerMove({ pointerId, clientX, currentTarget: slider }: PointerEvent<HTMLElement>) {
    if (drag.current?.pointerId !== pointerId || slider.clientWidth === 0) return;
    const { startX, startYaw } = drag.current;
    turnTo(startYaw + ((clientX - startX) / slider.clientWidth) * Math.PI);
  }

  function endDrag({ pointerId, currentTarget: slider }: PointerEvent<HTMLElement>) {
    if (drag.current?.pointerId !== pointerId) return;
    drag.current = null;
    if (slider.hasPointerCapture(pointerId)) slider.releasePointerCapture(pointerId);
    delete slider.dataset.dragging;
    stage.hold(false);
    setDegrees(yawDegrees(stage.yaw));
  }

  const handlers = {
    onKeyDown,
    onPointerDown,
    onPointerMove,
    onPointerUp: endDrag,
    onPointerCancel: endDrag,
    onLostPointerCapture: endDrag,
  };
  return { degrees, handlers };
}
