/**
 * Loading images and reading their pixels. Skins come from another origin, so they are asked for anonymously:
 * anything else would taint the canvases they are drawn on.
 */

export function loadSkinImage(url: string, signal: AbortSignal): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    const detach = () => {
      image.onload = image.onerror = null;
      signal.removeEventListener("abort", abort);
    };
    const abort = () => {
      detach();
      image.src = "";
      reject(new DOMException("Aborted", "AbortError"));
    };
    if (signal.aborted) return abort();

    signal.addEventListener("abort", abort);
    image.onload = () => {
      detach();
      resolve(image);
    };
    image.onerror = () => {
      detach();
      reject(new Error("Skin image unavailable"));
    };
    image.crossOrigin = "anonymous";
    image.referrerPolicy = "no-referrer";
    image.src = url;
  });
}

export function createCanvas(width: number, height: number): HTMLCanvasElement {
  return Object.assign(document.createElement("canvas"), { width, height });
}

export function drawingContext(canvas: HTMLCanvasElement): CanvasRenderingContext2D {
  const context = canvas.getContext("2d");
  if (!context) throw new Error("Canvas unavailable");
  return context;
}

export function readPixels(image: HTMLImageElement): ImageData {
  const { naturalWidth: width, naturalHeight: height } = image;
  const context = drawingContext(createCanvas(width, height));
  context.drawImage(image, 0, 0);
  return context.getImageData(0, 0, width, height);
}

/** Makes `target` a copy of `source`. A WebGL source must have been drawn in this same task. */
export function copyCanvas(source: HTMLCanvasElement, target: HTMLCanvasElement) {
  // Setting the size also clears the target.
  target.width = source.width;
  target.height = source.height;
  drawingContext(target).drawImage(source, 0, 0);
}
