// What the wardrobe shows and may send, from what the account wears and what the player picked. Nothing reaches the
// account before "Apply", so every difference between the two is a pending change.
import type { AccountView, CapeView, SkinView } from "../../bridge";
import { textureKey, type SavedSkin } from "../../stores/skinLibrary";

/** Unset: no change wanted. Null: no cape wanted. */
export type CapeChoice = string | null | undefined;

export interface WardrobeInputs {
  profile: AccountView | null;
  /** The signed-in account, which alone may be changed. */
  account: AccountView | null;
  busy: boolean;
  library: SavedSkin[];
  textures: Map<string, string>;
  selection: SavedSkin | null;
  capeChoice: CapeChoice;
}

interface Wardrobe {
  equippedId?: string;
  pendingSkin: SavedSkin | null;
  shownSkin: SkinView | null;
  activeCape?: CapeView;
  chosenCape: string | null;
  capePending: boolean;
  pending: boolean;
  mayApply: boolean;
}

export function wardrobe({ profile, account, busy, textures, selection, capeChoice }: WardrobeInputs): Wardrobe {
  const equippedId = profile?.skin ? textures.get(textureKey(profile.skin)) : undefined;
  const pendingSkin = selection && selection.id !== equippedId ? selection : null;
  const activeCape = profile?.capes.find(({ active }) => active);
  const chosenCape = capeChoice !== undefined ? capeChoice : (activeCape?.id ?? null);
  const capePending = chosenCape !== (activeCape?.id ?? null);
  return {
    equippedId,
    pendingSkin,
    shownSkin: pendingSkin ?? profile?.skin ?? null,
    activeCape,
    chosenCape,
    capePending,
    pending: pendingSkin !== null || capePending,
    mayApply: profile !== null && account?.uuid === profile.uuid && !busy,
  };
}

/** A skin file's name without ".png", in any case, cut to what the name field takes. */
export function nameOfFile(filename: string): string {
  return filename.replace(/\.png$/i, "").slice(0, 64);
}

/** A 64 × 32 stored skin is told by the height in its PNG header. */
export function isLegacyPng(bytes: Uint8Array): boolean {
  return bytes.length >= 24 && new DataView(bytes.buffer, bytes.byteOffset).getUint32(20) === 32;
}
