/** A version as large as a real one: 4,000 assets and 100 libraries, with the spread of sizes that real ones have. */
import { hosts, seededBytes, sha1, zip, type StandIn } from "../../tests/stand-in";
import { gameJar } from "../../tests/stand-in/game";
import { inventProfile, library, type Artifact } from "../../tests/stand-in/game/profiles";
import { GameFiles } from "../../tests/stand-in/services";

export const FULL_GAME = "1.21.1";

const KIB = 1024;
/** How many files, and of what size: mostly short sounds, some languages, and a few pieces of music. */
const ASSET_SIZES = [
  [1500, 8 * KIB],
  [1800, 20 * KIB],
  [500, 80 * KIB],
  [150, 450 * KIB],
  [50, 5000 * KIB],
] as const;
const LIBRARY_SIZES = [
  [60, 60 * KIB],
  [30, 600 * KIB],
  [8, 2500 * KIB],
  [2, 18000 * KIB],
] as const;
const CLIENT_SIZE = 25000 * KIB;

/** Returns each large file's address, its path below the launcher's cache folder, and its SHA-1. */
export function publishFullGame(standIn: StandIn): { url: string; path: string; sha1: string }[] {
  return publishFullGameAndDocuments(standIn).files;
}

/**
 * The same, and the addresses of the version's documents that name those files: the list of versions, the version's
 * own document, its asset index and its logging configuration.
 */
export function publishFullGameAndDocuments(standIn: StandIn): {
  files: { url: string; path: string; sha1: string }[];
  documents: string[];
} {
  const bodies = (kind: string, sizes: readonly (readonly [number, number])[]) =>
    sizes
      .flatMap(([count, size]) => Array<number>(count).fill(size))
      .map((size, index) => seededBytes(`${kind} ${index}`, size));
  const stored = (content: Buffer) => ({ filler: { content, stored: true } });

  // In the order of their digests, which mixes large and small.
  const assets = bodies("asset", ASSET_SIZES)
    .map((body) => [sha1(body), body] as const)
    .sort(([a], [b]) => a.localeCompare(b));
  const jars = bodies("library", LIBRARY_SIZES).map((body) => zip(stored(body)));
  const libraries = jars.map((_, index) => library(`org.example.group${index % 20}:library${index}:1.0`));
  const artifacts = libraries.map(({ downloads }) => downloads?.artifact as Artifact);

  const profile = { ...inventProfile(FULL_GAME), libraries };
  standIn.service(GameFiles).publish(profile, {
    assets: Object.fromEntries(assets.map(([, body], index) => [`minecraft/sounds/sound${index}.ogg`, body])),
    libraries: (path) => jars[artifacts.findIndex((artifact) => artifact.path === path)],
    client: gameJar(FULL_GAME, undefined, stored(seededBytes("client", CLIENT_SIZE))),
  });

  // Publishing fills in each artifact's digest.
  const { client } = profile.downloads;
  const documents = [
    `https://${hosts.game_metadata}/mc/game/version_manifest_v2.json`,
    `https://${hosts.game_metadata}/v1/packages/${sha1(JSON.stringify(profile))}/${FULL_GAME}.json`,
    profile.assetIndex.url,
    ...(profile.logging ? [profile.logging.client.file.url] : []),
  ];
  const files = [
    { url: client.url, path: `versions/${FULL_GAME}/${FULL_GAME}.jar`, sha1: client.sha1 ?? "" },
    ...artifacts.map(({ url, path, sha1 }) => ({ url, path: `libraries/${path}`, sha1: sha1 ?? "" })),
    ...assets.map(([hash]) => {
      const name = `${hash.slice(0, 2)}/${hash}`;
      return { url: `https://${hosts.game_assets}/${name}`, path: `assets/objects/${name}`, sha1: hash };
    }),
  ];
  return { files, documents };
}
