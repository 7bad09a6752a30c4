/**
 * The wardrobe's library of skins: every skin the player added and every skin an account has worn, kept as PNG data
 * in the page's own database. The program knows nothing of it. Each operation opens the database for one transaction
 * and closes it again, so that no connection outlives the screen that asked.
 */
import { useEffect } from "react";
import { invokeCommand, type AccountSummary, type SkinModel, type SkinView } from "../bridge";
import { emitPageEvent } from "../lib/pageEvents";
import { SECOND } from "../lib/time";

const DATABASE = "project-velmor-wardrobe";
const VERSION = 2;
const SKINS = "skins";
const IMPORTED = "importedTextures";
const LARGEST_FILE = 1024 * 1024;
const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const FIRST_RETRY = 5 * SECOND;
const LAST_RETRY = 300 * SECOND;

export interface SavedSkin {
  /** "<model>:<SHA-256 of the PNG>": the same picture under the other model is another record. */
  id: string;
  name: string;
  model: SkinModel;
  /** The PNG itself, as a data address. */
  url: string;
  savedAt: number;
}

export interface SkinFile {
  url: string;
  bytes: Uint8Array;
  name: string;
  /** The old 64 × 32 layout. */
  legacy: boolean;
}

/** Which library skin a texture that the game's services publish is. */
export function textureKey(skin: SkinView): string {
  return `${skin.model}:${skin.url}`;
}

function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DATABASE, VERSION);
    let unsupported = false;
    request.onupgradeneeded = ({ oldVersion }) => {
      if (oldVersion === 0) {
        request.result.createObjectStore(SKINS, { keyPath: "id" });
        request.result.createObjectStore(IMPORTED);
        return;
      }
      // An earlier build's library is left as it is, neither converted nor deleted.
      unsupported = true;
      request.transaction?.abort();
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () =>
      reject(
        unsupported ? new Error("This skin library was created by an unsupported development build.") : request.error,
      );
  });
}

/**
 * Runs `work` in one transaction and answers what `result` reads once the transaction has completed, so that a write
 * is only reported once it is stored.
 */
async function transact<T>(
  stores: string[],
  mode: IDBTransactionMode,
  work: (transaction: IDBTransaction) => () => T,
): Promise<T> {
  const database = await openDatabase();
  try {
    return await new Promise<T>((resolve, reject) => {
      const transaction = database.transaction(stores, mode);
      let failedRequest: DOMException | null = null;
      const result = work(transaction);
      transaction.addEventListener(
        "error",
        ({ target }) => (failedRequest ??= (target as IDBRequest | null)?.error ?? null),
        { capture: true },
      );
      transaction.oncomplete = () => resolve(result());
      transaction.onabort = () =>
        reject(transaction.error ?? failedRequest ?? new Error("The skin library was not changed"));
    });
  } finally {
    database.close();
  }
}

function requested<T>(request: IDBRequest<T>): () => T {
  return () => request.result;
}

function hexDigest(bytes: ArrayBuffer): string {
  return [...new Uint8Array(bytes)].map((byte) => byte.toString(16).padStart(2, "0")).join("");
}

async function makeRecord(name: string, skin: SkinView, bytes: Uint8Array): Promise<SavedSkin> {
  const digest = await crypto.subtle.digest("SHA-256", bytes as Uint8Array<ArrayBuffer>);
  return {
    id: `${skin.model}:${hexDigest(digest)}`,
    name: name.trim(),
    model: skin.model,
    url: skin.url,
    savedAt: Date.now(),
  };
}

export function listSavedSkins(): Promise<SavedSkin[]> {
  return transact([SKINS], "readonly", (transaction) => {
    const all = requested<SavedSkin[]>(transaction.objectStore(SKINS).getAll());
    return () => all().sort((a, b) => b.savedAt - a.savedAt);
  });
}

export function readImportedTextures(): Promise<Map<string, string>> {
  return transact([IMPORTED], "readonly", (transaction) => {
    const textures = new Map<string, string>();
    const cursor = transaction.objectStore(IMPORTED).openCursor();
    cursor.onsuccess = () => {
      if (!cursor.result) return;
      textures.set(String(cursor.result.key), String(cursor.result.value));
      cursor.result.continue();
    };
    return () => textures;
  });
}

/** A replaced record keeps its place in the list. Another picture under a name already taken is refused. */
export async function saveSkin(
  name: string,
  skin: SkinView,
  bytes: Uint8Array,
  replaced?: SavedSkin,
): Promise<SavedSkin> {
  const record = await makeRecord(name, skin, bytes);
  if (replaced) record.savedAt = replaced.savedAt;
  if (replaced && replaced.id !== record.id) {
    try {
      await transact([SKINS], "readwrite", (transaction) => {
        const skins = transaction.objectStore(SKINS);
        skins.delete(replaced.id);
        const added = skins.add(record);
        // The add's failure would otherwise also reach the page as an unhandled error.
        added.onerror = (event) => event.stopPropagation();
        return () => undefined;
      });
    } catch (failure) {
      if (failure instanceof DOMException && failure.name === "ConstraintError") {
        throw new Error("This skin is already in your library.");
      }
      throw failure;
    }
    return record;
  }
  await transact([SKINS], "readwrite", (transaction) => requested(transaction.objectStore(SKINS).put(record)));
  return record;
}

/** What the imported textures say of it stays: it only points at nothing. */
export async function deleteSavedSkin(id: string): Promise<void> {
  await transact([SKINS], "readwrite", (transaction) => requested(transaction.objectStore(SKINS).delete(id)));
}

export async function rememberImportedTexture(skin: SkinView, id: string): Promise<void> {
  await transact([IMPORTED], "readwrite", (transaction) =>
    requested(transaction.objectStore(IMPORTED).put(id, textureKey(skin))),
  );
  emitPageEvent("velmor-skin-library-changed");
}

/** Stores an account's skin unless its texture is known already. The check and the write share one transaction. */
async function importAccountSkin(
  key: string,
  name: string,
  skin: SkinView,
  bytes: Uint8Array,
  signal: AbortSignal,
): Promise<void> {
  const record = await makeRecord(name, skin, bytes);
  signal.throwIfAborted();
  const stored = await transact([SKINS, IMPORTED], "readwrite", (transaction) => {
    let storedKey = false;
    const imported = transaction.objectStore(IMPORTED);
    const known = imported.getKey(key);
    known.onsuccess = () => {
      if (known.result !== undefined) return;
      storedKey = true;
      imported.put(record.id, key);
      const skins = transaction.objectStore(SKINS);
      const existing = skins.getKey(record.id);
      existing.onsuccess = () => {
        if (existing.result === undefined) skins.add(record);
      };
    };
    return () => storedKey;
  });
  if (stored) emitPageEvent("velmor-skin-library-changed");
}

function bigEndian32(bytes: Uint8Array, offset: number): number {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint32(offset);
}

function pngDataUrl(bytes: Uint8Array): string {
  let binary = "";
  for (let start = 0; start < bytes.length; start += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(start, start + 0x8000));
  }
  return `data:image/png;base64,${btoa(binary)}`;
}

export function pngBytes(skin: SavedSkin): Uint8Array {
  const binary = atob(skin.url.slice(skin.url.indexOf(",") + 1));
  return Uint8Array.from(binary, (character) => character.charCodeAt(0));
}

/** The height that a PNG's header declares, or undefined for anything that is no 64-wide skin. */
export function skinPngHeight(bytes: Uint8Array): 32 | 64 | undefined {
  if (bytes.length < 24 || PNG_SIGNATURE.some((byte, index) => bytes[index] !== byte)) return undefined;
  if (bigEndian32(bytes, 16) !== 64) return undefined;
  const height = bigEndian32(bytes, 20);
  return height === 32 || height === 64 ? height : undefined;
}

function decodeImage(url: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = url;
  return image.decode().then(() => image);
}

/** Only the header is read before the browser decodes the picture: anything else it would refuse anyway. */
export async function checkSkinPng(file: Blob & { name: string }): Promise<SkinFile> {
  if (file.size > LARGEST_FILE) throw new Error("Choose a PNG smaller than 1 MiB.");
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (skinPngHeight(bytes) === undefined) throw new Error("Choose a 64 × 64 or 64 × 32 Minecraft skin PNG.");
  const url = pngDataUrl(bytes);
  const image = await decodeImage(url);
  return { url, bytes, name: file.name, legacy: image.naturalHeight === 32 };
}

export async function fetchSkinPng(skin: SkinView, name: string): Promise<SkinFile> {
  const bytes = Uint8Array.from(await invokeCommand("skin_png", { skin }));
  return checkSkinPng(new File([bytes], name, { type: "image/png" }));
}

/** Copies every account's current skin into the library, retrying with a growing pause while any of them fails. */
export function useAccountSkinImport(accounts: AccountSummary[]): void {
  useEffect(() => {
    const worn = accounts.filter(({ profile }) => profile.skin);
    if (worn.length === 0) return;
    const stop = new AbortController();
    const { signal } = stop;
    let running = false;
    let delay = FIRST_RETRY;
    let timer: ReturnType<typeof setTimeout> | undefined;

    async function importAll(): Promise<boolean> {
      const known = new Set((await readImportedTextures()).keys());
      let succeeded = true;
      for (const { profile } of worn) {
        if (signal.aborted) break;
        const skin = profile.skin;
        if (!skin || known.has(textureKey(skin))) continue;
        known.add(textureKey(skin));
        try {
          const file = await fetchSkinPng(skin, profile.name);
          signal.throwIfAborted();
          await importAccountSkin(
            textureKey(skin),
            profile.name,
            { model: skin.model, url: file.url },
            file.bytes,
            signal,
          );
        } catch {
          succeeded = false;
        }
      }
      return succeeded;
    }

    async function pass() {
      if (running || signal.aborted) return;
      running = true;
      const succeeded = await importAll().catch(() => false);
      running = false;
      if (succeeded || signal.aborted) return;
      clearTimeout(timer);
      timer = setTimeout(() => void pass(), delay);
      delay = Math.min(delay * 2, LAST_RETRY);
    }

    const online = () => void pass();
    window.addEventListener("online", online);
    void pass();
    return () => {
      stop.abort();
      clearTimeout(timer);
      window.removeEventListener("online", online);
    };
  }, [accounts]);
}
