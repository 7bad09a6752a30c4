/** The invented players, whom all the account services know, and the host that serves their textures. */
import { hosts, IMAGE_HEADERS, sha256, type Router } from "../..";
import { drawCape, drawSkin, type Look } from "./artwork";

export type SkinModel = "classic" | "slim";

export interface Player {
  /** Hyphenated. */
  id: string;
  /** Without hyphens, as the profile service writes it. */
  uuid: string;
  name: string;
  /** Texture addresses are "http", as the real services give them. */
  skin?: { url: string; model: SkinModel };
  capes: { id: string; alias: string; url: string }[];
  activeCape?: string;
  /** The latest one that the game's login gave out. */
  accessToken: string;
  /** What keeps the account from playing. */
  lacks?: "xbox profile" | "the game" | "game profile";
}

const LOOKS = {
  Aspen_Vale: { skin: 0xe0ac86, hair: 0x5a3a22, eyes: 0x2f6b4f, coat: 0x2f7d6b, trim: 0xe8d8a8, trousers: 0x3b4252 },
  JuniperFox: {
    skin: 0xf2c9a6,
    hair: 0xb8482a,
    eyes: 0x3d6fb0,
    coat: 0x5b4a9e,
    trim: 0xf2c14e,
    trousers: 0x2d2a3e,
    longHair: true,
  },
  Cobalt_Wren: { skin: 0x8d5a3b, hair: 0x1d1a1c, eyes: 0x4a2c18, coat: 0x2b5fc4, trim: 0xf0f3f8, trousers: 0x4a4f59 },
  MossyLantern: { skin: 0xd9a273, hair: 0xd8b45a, eyes: 0x4d7a35, coat: 0x5d7f35, trim: 0xf0a13a, trousers: 0x5a4632 },
  EmberQuill: {
    skin: 0xb57a52,
    hair: 0x2a1c2c,
    eyes: 0x7a3e1c,
    coat: 0xb5382f,
    trim: 0x2b2528,
    trousers: 0x33303a,
    longHair: true,
  },
  TidalOtter: { skin: 0xf0c8a8, hair: 0x2e8c9c, eyes: 0x24506e, coat: 0xeef0ea, trim: 0x2e8c9c, trousers: 0x27496b },
  Slate_Heron: { skin: 0xe6b894, hair: 0xc9ccd2, eyes: 0x55657a, coat: 0x4c5666, trim: 0xd98a3d, trousers: 0x23272f },
  PebbleMoth: {
    skin: 0x6f4630,
    hair: 0xd97ba6,
    eyes: 0x3a2418,
    coat: 0xe3b53c,
    trim: 0x6b4a2b,
    trousers: 0x40587a,
    longHair: true,
  },
  Fernwhistle: { skin: 0xcf9a6d, hair: 0x3c2a1c, eyes: 0x33583a, coat: 0x8a5a36, trim: 0x9cc46a, trousers: 0x37452e },
} satisfies Record<string, Look>;

export type PlayerName = keyof typeof LOOKS;

/** The player whom a sign-in picks unless a test says otherwise. */
export const FIRST_PLAYER: PlayerName = "Aspen_Vale";

function idOf(seed: string): string {
  return sha256(seed).replace(/^(.{8})(.{4}).(.{3}).(.{3})(.{12}).*/, "$1-$2-4$3-8$4-$5");
}

export class Players {
  static hosts = [hosts.game_textures];
  readonly all: Player[];

  constructor(private readonly routes: Router) {
    this.all = Object.entries<Look>(LOOKS).map(([name, look]) => {
      const model = look.longHair ? "slim" : "classic";
      const id = idOf(name);
      const skin = { url: this.publish(drawSkin(look, model === "slim")), model } as const;
      return { id, uuid: id.replaceAll("-", ""), name, skin, capes: [], accessToken: "" };
    });

    const cape = (alias: string, cloth: number, trim: number) => ({
      id: idOf(alias),
      alias,
      url: this.publish(drawCape(cloth, trim)),
    });
    const [trailblazer, nightfall] = [cape("Trailblazer", 0x9c2f35, 0xecc35a), cape("Nightfall", 0x27306b, 0xa9c4f5)];
    Object.assign(this.named("Aspen_Vale"), { capes: [trailblazer, nightfall], activeCape: trailblazer.id });
    this.named("JuniperFox").capes = [cape("Meadow", 0x3f8a4d, 0xf4eecb)];
  }

  named(name: PlayerName): Player {
    const player = this.find(name);
    if (!player) throw new Error(`There is no player called ${name}`);
    return player;
  }

  /** By name in any case, or by id in either form. */
  find(key: string): Player | undefined {
    return this.all.find(({ name, id, uuid }) => [name.toLowerCase(), id, uuid].includes(key.toLowerCase()));
  }

  /** Puts an image on the texture host, and returns its address. */
  publish(image: Uint8Array): string {
    return this.routes.file(`http://${hosts.game_textures}/texture/${sha256(image)}`, image, IMAGE_HEADERS);
  }
}
