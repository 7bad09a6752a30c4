/** The only door to the 3-D engine: it is imported on demand, so that pages without a skin never load it. */
import { loadSkinImage } from "./images";
import { prepareSkinTexture } from "./texture";

/** Fetches a skin and the renderer side by side. Rejects once `signal` has fired. */
export async function loadFigure(url: string, signal: AbortSignal) {
  const [image, { createSkinRenderer }] = await Promise.all([
    loadSkinImage(url, signal),
    import("./renderer/skinRenderer"),
  ]);
  signal.throwIfAborted();
  return { ...prepareSkinTexture(image), createSkinRenderer };
}
