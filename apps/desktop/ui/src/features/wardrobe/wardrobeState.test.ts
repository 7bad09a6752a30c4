import { expect, test } from "vitest";
import type { AccountView } from "../../bridge";
import type { SavedSkin } from "../../stores/skinLibrary";
import { nameOfFile, wardrobe, type WardrobeInputs } from "./wardrobeState";

const worn = { url: "https://textures.example/worn", model: "classic" } as const;
const profile: AccountView = {
  uuid: "u",
  name: "Player",
  skin: worn,
  capes: [
    { id: "red", name: "Red", url: "red.png", active: true },
    { id: "blue", name: "Blue", url: "blue.png", active: false },
  ],
};
const saved = (id: string): SavedSkin => ({ id, name: id, model: "slim", url: `data:${id}`, savedAt: 0 });
const base: WardrobeInputs = {
  profile,
  account: profile,
  busy: false,
  library: [saved("equipped"), saved("other")],
  textures: new Map([["classic:https://textures.example/worn", "equipped"]]),
  selection: null,
  capeChoice: undefined,
};

test("only what differs from what is worn is pending", () => {
  expect(wardrobe(base)).toMatchObject({ equippedId: "equipped", pending: false, shownSkin: worn, chosenCape: "red" });
  expect(wardrobe({ ...base, selection: saved("equipped") })).toMatchObject({ pendingSkin: null, pending: false });
  expect(wardrobe({ ...base, selection: saved("other") })).toMatchObject({ pending: true, shownSkin: saved("other") });
  expect(wardrobe({ ...base, capeChoice: null })).toMatchObject({ chosenCape: null, capePending: true });
  expect(wardrobe({ ...base, capeChoice: "red" })).toMatchObject({ capePending: false });
});

test("only the signed-in account's own profile may be changed, and not while the account is busy", () => {
  expect(wardrobe(base).mayApply).toBe(true);
  expect(wardrobe({ ...base, busy: true }).mayApply).toBe(false);
  expect(wardrobe({ ...base, account: null }).mayApply).toBe(false);
  expect(wardrobe({ ...base, account: { ...profile, uuid: "another" } }).mayApply).toBe(false);
});

test("a file's name loses its ending in any case and is cut to 64 characters", () => {
  expect(nameOfFile("Knight.PNG")).toBe("Knight");
  expect(nameOfFile("a.png.png")).toBe("a.png");
  expect(nameOfFile(`${"x".repeat(70)}.png`)).toHaveLength(64);
});
