/**
 * What a viewer has on screen: its renderer, skin and cape. The canvases are made here and not by React, because a
 * canvas whose WebGL context was lost or released never gets another: each renderer needs a fresh one.
 */
import type { SkinView } from "../../bridge";
import { prefersReducedMotion } from "../../lib/motion";
import { crossfade } from "./crossfade";
import { loadSkinImage } from "./images";
import { loadFigure } from "./loadFigure";
import type { createSkinRenderer, SkinRenderer } from "./renderer/skinRenderer";

export type StageState = "loading" | "ready" | "fallback";

interface View {
  renderer: SkinRenderer;
  canvas: HTMLCanvasElement;
  outgoing: HTMLCanvasElement;
}

async function loadCape(url: string, signal: AbortSignal): Promise<HTMLImageElement | null> {
  const image = await loadSkinImage(url, signal).catch(() => null);
  return image && image.naturalWidth === 2 * image.naturalHeight ? image : null;
}

export class SkinStage {
  private view: View | null = null;
  private shown = "";
  private wanted = "";
  /** Undefined while a cape is loading. */
  private cape: HTMLImageElement | null | undefined = null;
  private held = false;

  constructor(
    public yaw: number,
    private readonly onState: (state: StageState) => void,
  ) {}

  async showSkin(host: HTMLElement, skin: SkinView, signal: AbortSignal) {
    this.wanted = `${skin.url}:${skin.model}`;
    // Back at the skin on screen: a cape may have arrived while another skin was wanted.
    if (this.wanted === this.shown) return this.presentCape();

    try {
      const { texture, legacy, createSkinRenderer } = await loadFigure(skin.url, signal);
      const fade = this.shown !== "" && !this.held && !prefersReducedMotion();
      const { renderer, canvas, outgoing } = (this.view ??= this.openView(host, createSkinRenderer));
      this.cancelFade();
      renderer.setSkin(texture, skin.model === "slim", legacy, fade ? outgoing : undefined);
      renderer.setCape(this.cape ?? null);
      if (fade) crossfade(outgoing, canvas);
      this.shown = this.wanted;
      this.onState("ready");
    } catch {
      if (!signal.aborted) this.fallBack();
    }
  }

  async showCape(url: string | null | undefined, signal: AbortSignal) {
    this.cape = undefined;
    const cape = url ? await loadCape(url, signal) : null;
    if (signal.aborted) return;
    this.cape = cape;
    if (this.wanted === this.shown) this.presentCape();
  }

  turnTo(yaw: number) {
    this.cancelFade();
    this.yaw = yaw;
    this.view?.renderer.setRotation(yaw);
  }

  /** A figure holds still while it is being dragged. */
  hold(held: boolean) {
    if (held) this.cancelFade();
    this.held = held;
    this.view?.renderer.setPaused(held);
  }

  /** Frees the renderer. The next skin starts a new one. */
  close() {
    this.view?.renderer.dispose();
    this.view?.canvas.remove();
    this.view?.outgoing.remove();
    this.view = null;
    this.shown = "";
  }

  private openView(host: HTMLElement, create: typeof createSkinRenderer): View {
    const canvas = document.createElement("canvas");
    const outgoing = Object.assign(document.createElement("canvas"), { className: "skin-outgoing" });
    host.replaceChildren(canvas, outgoing);
    const renderer = create(canvas, () => {
      this.close();
      this.fallBack();
    });
    renderer.setRotation(this.yaw);
    return { renderer, canvas, outgoing };
  }

  private presentCape() {
    if (this.cape !== undefined) this.view?.renderer.setCape(this.cape, true);
  }

  private cancelFade() {
    if (!this.view) return;
    for (const canvas of [this.view.canvas, this.view.outgoing]) {
      for (const animation of canvas.getAnimations()) animation.cancel();
    }
  }

  private fallBack() {
    this.shown = "";
    this.onState("fallback");
  }
}
