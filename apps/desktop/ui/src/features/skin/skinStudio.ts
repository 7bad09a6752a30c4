/** One renderer that takes every thumbnail of a page in turn: browsers allow only a few WebGL contexts at a time. */
import { useEffect, useState } from "react";
import type { SkinView } from "../../bridge";
import { copyCanvas, createCanvas } from "./images";
import { loadFigure } from "./loadFigure";
import type { SkinRenderer } from "./renderer/skinRenderer";

export class SkinStudio {
  private view: { renderer: SkinRenderer; canvas: HTMLCanvasElement } | null = null;

  async draw(skin: SkinView, target: HTMLCanvasElement, signal: AbortSignal) {
    const { texture, legacy, createSkinRenderer } = await loadFigure(skin.url, signal);
    if (!this.view) {
      const canvas = createCanvas(target.width, target.height);
      this.view = { canvas, renderer: createSkinRenderer(canvas, () => this.close(), "thumbnail") };
    }
    this.view.renderer.setSkin(texture, skin.model === "slim", legacy);
    copyCanvas(this.view.canvas, target);
  }

  /** Frees the renderer. The next thumbnail starts a new one. */
  close() {
    this.view?.renderer.dispose();
    this.view = null;
  }
}

/** A studio that lives as long as the calling screen. */
export function useSkinStudio(): SkinStudio {
  const [studio] = useState(() => new SkinStudio());
  useEffect(() => () => studio.close(), [studio]);
  return studio;
}
