// Builds the page that the program embeds. The content-security policy allows no inline script and no fetch, and
// takes fonts only from the page's own origin, so scripts and fonts always stay files of their own.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { basename, join, posix } from "node:path";
import react from "@vitejs/plugin-react";
import { defineConfig, type Plugin } from "vite";

const packages = join(import.meta.dirname, "../../../node_modules");

/** Packages that contribute files rather than code, which the bundler's own licence list can overlook. */
const assetLicences = {
  "Inter.txt": "inter-ui/LICENSE.txt",
  "Pixelify-Sans.txt": "@fontsource/pixelify-sans/LICENSE",
  "Material-Symbols.txt": "@material-symbols/svg-400/LICENSE",
  "Lucide.txt": "lucide-static/LICENSE",
  "Simple-Icons.txt": "simple-icons/LICENSE.md",
};

function shipAssetLicences(): Plugin {
  return {
    name: "ship-asset-licences",
    generateBundle() {
      for (const [name, path] of Object.entries(assetLicences)) {
        this.emitFile({ type: "asset", fileName: `licences/${name}`, source: readFileSync(join(packages, path)) });
      }
    },
  };
}

const RASTER = "?raster";
/** Large enough for the biggest place a picture is shown in, so that it is only ever scaled down. */
const RASTER_SIZE = "256";

/**
 * Turns an SVG imported with "?raster" into a PNG. WebKit draws an SVG picture anew for every element that shows it,
 * which for a library of hundreds of cards holds the first frame back by most of a second, while a PNG is decoded once
 * and shared.
 */
function rasterizeImports(): Plugin {
  let serving = false;
  return {
    name: "rasterize-imports",
    enforce: "pre",
    configResolved: (config) => void (serving = config.command === "serve"),
    load(id) {
      if (!id.endsWith(`.svg${RASTER}`)) return null;
      const svg = id.slice(0, -RASTER.length);
      const png = execFileSync("rsvg-convert", ["--width", RASTER_SIZE, "--height", RASTER_SIZE, svg]);
      if (serving) return `export default "data:image/png;base64,${png.toString("base64")}";`;
      const fileName = posix.join(
        posix.relative("src", posix.dirname(svg.slice(svg.indexOf("src/")))),
        `${basename(svg, ".svg")}.png`,
      );
      this.emitFile({ type: "asset", fileName, source: png });
      return `export default "/${fileName}";`;
    },
  };
}

/** Fonts and our own artwork keep readable addresses, such as /assets/brand/mark.svg. */
function assetFileName(source = ""): string {
  if (source.endsWith(".woff2")) return "assets/fonts/[name][extname]";
  if (source.startsWith("src/assets/")) return posix.relative("src", source);
  return "assets/[name]-[hash][extname]";
}

export default defineConfig({
  root: import.meta.dirname,
  plugins: [react(), shipAssetLicences(), rasterizeImports()],
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    target: "safari18",
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
    chunkSizeWarningLimit: 700,
    license: { fileName: "licences/Libraries.md" },
    // An icon is smaller than the request that would load it.
    assetsInlineLimit: (path) => path.includes("/node_modules/") && path.endsWith(".svg"),
    rolldownOptions: {
      output: { assetFileNames: (asset) => assetFileName(asset.originalFileNames[0]) },
    },
  },
});
