/**
 * Turns a canvas into a player figure. This folder is the only user of the 3-D engine and is loaded as a chunk of
 * its own: import nothing but types from it.
 */
import { AmbientLight, DirectionalLight, OrthographicCamera, Scene, WebGLRenderer } from "three";
import { crossfadeTiming } from "../crossfade";
import { copyCanvas } from "../images";
import { DEFAULT_YAW } from "../rotation";
import { Cape } from "./cape";
import { Figure } from "./figure";
import { FrameLoop } from "./frameLoop";
import { IdleAnimation } from "./idleAnimation";

/** A thumbnail has no forearms, no animation and no observers: it draws only when it is given a skin or a cape. */
type RendererMode = "interactive" | "thumbnail";

export interface SkinRenderer {
  /** `snapshot` receives the picture being replaced, for the caller to fade out. */
  setSkin(texture: HTMLCanvasElement, slim: boolean, legacy: boolean, snapshot?: HTMLCanvasElement): void;
  setCape(image: HTMLImageElement | null, fade?: boolean): void;
  setRotation(yaw: number): void;
  setPaused(paused: boolean): void;
  /** Also releases the WebGL context, so the canvas cannot serve another renderer. Safe to call twice. */
  dispose(): void;
}

const LARGEST_PIXEL_RATIO = 2;

function litScene(figure: Figure): Scene {
  const sun = new DirectionalLight(0xffffff, 1.5);
  sun.position.set(-20, 35, 40);
  return new Scene().add(figure.root, new AmbientLight(0xffffff, 2), sun);
}

/** `onContextLost` is called after the renderer has disposed itself. */
export function createSkinRenderer(
  canvas: HTMLCanvasElement,
  onContextLost: () => void,
  mode: RendererMode = "interactive",
): SkinRenderer {
  const interactive = mode === "interactive";
  const webgl = new WebGLRenderer({ canvas, alpha: true, antialias: true });
  const figure = new Figure({ forearms: interactive });
  const cape = new Cape();
  figure.torso.add(cape.pivot);
  figure.root.rotation.y = interactive ? DEFAULT_YAW : -Math.PI / 6;

  const scene = litScene(figure);
  const camera = new OrthographicCamera(-18, 18, 20, -20, 0.1, 200);
  camera.position.set(0, interactive ? 19 : 31, 70);
  camera.lookAt(0, 16, 0);

  const idle = interactive ? new IdleAnimation(canvas, figure, cape) : null;
  const loop = interactive ? new FrameLoop(canvas, draw) : null;
  const sizeObserver = interactive ? new ResizeObserver(resize) : null;
  let disposed = false;

  function draw() {
    if (disposed || !figure.dressed) return;
    idle?.pose(loop?.time ?? 0);
    if (loop?.running) cape.advanceFade();
    else cape.finishFade();
    webgl.render(scene, camera);
  }

  function resize() {
    const { width, height } = interactive ? canvas.getBoundingClientRect() : canvas;
    if (width === 0 || height === 0) return;
    webgl.setDrawingBufferSize(width, height, interactive ? Math.min(devicePixelRatio, LARGEST_PIXEL_RATIO) : 1);
    const halfHeight = interactive ? 18.5 * Math.max(1, height / width) : 17.5;
    const halfWidth = (halfHeight * width) / height;
    Object.assign(camera, { left: -halfWidth, right: halfWidth, top: halfHeight, bottom: -halfHeight });
    camera.updateProjectionMatrix();
    draw();
  }

  function loseContext(event: Event) {
    event.preventDefault();
    dispose();
    onContextLost();
  }

  function dispose() {
    if (disposed) return;
    disposed = true;
    canvas.removeEventListener("webglcontextlost", loseContext);
    sizeObserver?.disconnect();
    for (const owned of [loop, idle, cape, figure, webgl]) owned?.dispose();
    if (!webgl.getContext().isContextLost()) webgl.forceContextLoss();
  }

  canvas.addEventListener("webglcontextlost", loseContext);
  sizeObserver?.observe(canvas);
  resize();

  return {
    setSkin(texture, slim, legacy, snapshot) {
      if (snapshot && figure.dressed) {
        draw();
        copyCanvas(canvas, snapshot);
      }
      figure.wear(texture, slim, legacy);
      draw();
    },
    setCape(image, fade = false) {
      if (cape.shows(image)) return;
      cape.change(image, fade && loop?.running ? crossfadeTiming() : null);
      draw();
    },
    setRotation(yaw) {
      figure.root.rotation.y = yaw;
      if (loop?.visible) draw();
    },
    setPaused: (paused) => loop?.setPaused(paused),
    dispose,
  };
}
