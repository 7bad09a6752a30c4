/** Project icons and gallery images come only from the catalogues' own file hosts. */
import { parseWebAddress } from "./address";
import { ExpiringCache } from "./expiringCache";
import { HOSTS } from "./hosts";
import { HOUR } from "./time";

const IMAGE_HOSTS = [HOSTS.modrinth_cdn, HOSTS.curseforge_media, HOSTS.curseforge_media_files];

const preloaded = new ExpiringCache<true>(HOUR, 256);

/** The normalised address, or undefined when it may not be loaded. */
export function allowedImageAddress(address: string | null | undefined): string | undefined {
  const url = parseWebAddress(address);
  return url?.protocol === "https:" && IMAGE_HOSTS.includes(url.hostname) ? url.href : undefined;
}

/** Resolves once the image is decoded, so that showing it cannot flicker. */
export async function preloadImage(address: string): Promise<void> {
  await preloaded.get(address, async () => {
    const image = new Image();
    image.referrerPolicy = "no-referrer";
    image.src = address;
    await image.decode();
    return true as const;
  });
}

export function isImagePreloaded(address: string): boolean {
  return preloaded.peek(address) === true;
}
