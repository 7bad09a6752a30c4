/** Version profiles in the shapes that the real ones have had, cut down to a few files and asking for Java 17. */
import { hosts } from "../hosts";
import { GAME_MAIN_CLASS } from ".";

/** Its digest and size are filled in when it is published. */
export interface Artifact {
  url: string;
  path?: string;
  id?: string;
  sha1?: string;
  size?: number;
}

export interface Library {
  name: string;
  url?: string;
  checksums?: string[];
  downloads?: { artifact?: Artifact; classifiers?: Record<string, Artifact> };
  [other: string]: unknown;
}

export interface LoaderProfile {
  id: string;
  libraries: Library[];
  [other: string]: unknown;
}

export interface Profile extends LoaderProfile {
  type: string;
  assetIndex: Artifact;
  downloads: { client: Artifact };
  logging?: { client: { file: Artifact; [other: string]: unknown } };
  javaVersion?: { majorVersion: number };
}

export const GAME_DATA_HOST = "piston-data.mojang.com";

export function mavenPath(name: string): string {
  const [coordinate = "", extension = "jar"] = name.split("@");
  const [group = "", artifact, version, classifier] = coordinate.split(":");
  const file = [artifact, version, classifier].filter(Boolean).join("-");
  return `${group.replaceAll(".", "/")}/${artifact}/${version}/${file}.${extension}`;
}

/** An empty `repository` stands for a library that a loader's installer makes. */
export function library(name: string, repository = `https://${hosts.game_libraries}/`): Library {
  const path = mavenPath(name);
  return { name, downloads: { artifact: { path, url: repository && repository + path } } };
}

/** The 20 of "1.20.1". Snapshots and later numbering count as the newest. */
export function generation(version: string): number {
  return Number(/^1\.(\d+)/.exec(version)?.[1] ?? Infinity);
}

const SYSTEMS = ["linux", "osx", "windows"];
const onlyOn = (name: string) => [{ action: "allow", os: { name } }];
const withFeature = (feature: string, ...value: string[]) => ({
  rules: [{ action: "allow", features: { [feature]: true } }],
  value,
});

export const PLAIN_ARGUMENTS =
  "--username ${auth_player_name} --version ${version_name} --gameDir ${game_directory} --assetsDir ${assets_root} " +
  "--assetIndex ${assets_index_name} --uuid ${auth_uuid} --accessToken ${auth_access_token} --userType ${user_type}";

const QUICK_PLAY = [
  withFeature("has_quick_plays_support", "--quickPlayPath", "${quickPlayPath}"),
  withFeature("is_quick_play_singleplayer", "--quickPlaySingleplayer", "${quickPlaySingleplayer}"),
  withFeature("is_quick_play_multiplayer", "--quickPlayMultiplayer", "${quickPlayMultiplayer}"),
];

function argumentsOf(version: string) {
  if (generation(version) < 13)
    return { minecraftArguments: `${PLAIN_ARGUMENTS} --userProperties \${user_properties}` };
  const game = [
    ...PLAIN_ARGUMENTS.split(" "),
    ...["--clientId", "${clientid}", "--xuid", "${auth_xuid}"],
    withFeature("is_demo_user", "--demo"),
    ...(generation(version) >= 20 ? QUICK_PLAY : []),
  ];
  const jvm = [
    { rules: onlyOn("osx"), value: ["-XstartOnFirstThread"] },
    "-Djava.library.path=${natives_directory}",
    "-Dminecraft.launcher.brand=${launcher_name}",
    "-cp",
    "${classpath}",
  ];
  return { arguments: { game, jvm } };
}

/** Once they were unpacked by the launcher; since 1.19 they are ordinary libraries. */
function nativeLibraries(version: string): Library[] {
  const name = "org.lwjgl:lwjgl:3.3.3";
  const forSystem = (system: string) => library(`${name}:natives-${system}`);
  if (generation(version) >= 19) return SYSTEMS.map((system) => ({ ...forSystem(system), rules: onlyOn(system) }));

  const natives = Object.fromEntries(SYSTEMS.map((system) => [system, `natives-${system}`]));
  const classifiers = Object.fromEntries(
    SYSTEMS.map((system) => [`natives-${system}`, forSystem(system).downloads?.artifact as Artifact]),
  );
  return [{ name, natives, downloads: { classifiers }, extract: { exclude: ["META-INF/"] } }];
}

export function inventProfile(id: string): Profile {
  const logConfiguration = { id: "client-1.12.xml", url: `https://${GAME_DATA_HOST}/v1/objects/client-1.12.xml` };
  return {
    id,
    type: /^[\d.]+$/.test(id) ? "release" : "snapshot",
    mainClass: GAME_MAIN_CLASS,
    javaVersion: { majorVersion: 17 },
    ...argumentsOf(id),
    assetIndex: { id, url: `https://${hosts.game_metadata}/v1/indexes/${id}.json` },
    downloads: { client: { url: `https://${GAME_DATA_HOST}/v1/objects/${id}/client.jar` } },
    libraries: [library("com.google.code.gson:gson:2.10.1"), library("org.ow2.asm:asm:9.3"), ...nativeLibraries(id)],
    logging: { client: { argument: "-Dlog4j.configurationFile=${path}", file: logConfiguration, type: "log4j2-xml" } },
  };
}
