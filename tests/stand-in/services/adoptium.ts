/** The Java runtime service. Unless a test publishes a real runtime, it hands out the machine's under another number. */
import { hosts, json, sha256, status, tarGz, type Router } from "..";

const DOWNLOAD_HOST = "runtimes.adoptium.test";
const EXPECTED_QUERY = { architecture: "x64", image_type: "jre", os: "linux", vendor: "eclipse" };

/** A script that answers a probe as Java `major` would, and leaves everything else to the Java on the tests' PATH. */
export function javaImpostor(major: number): string {
  const properties = [`java.version = ${major === 8 ? "1.8" : major}.0`, "os.arch = amd64", "os.version = 6.1"];
  return [
    "#!/bin/sh",
    `[ "$2" = -version ] || PATH='${process.env.PATH}' exec java "$@"`,
    ...properties.map((property) => `echo "    ${property}" >&2`),
    'echo "    java.home = ${0%/bin/java}" >&2',
    "",
  ].join("\n");
}

export class Adoptium {
  static hosts = [hosts.java_runtimes];
  /** tar.gz files by major version. */
  readonly archives = new Map<number, Buffer>();

  constructor(routes: Router) {
    routes.get(hosts.java_runtimes, "/v3/assets/latest/:major/hotspot", (request, { major }) => {
      if (Object.entries(EXPECTED_QUERY).some(([key, value]) => request.query.get(key) !== value)) return status(400);
      const archive =
        this.archives.get(Number(major)) ??
        tarGz([{ name: `jdk-${major}-jre/bin/java`, content: javaImpostor(Number(major)), mode: 0o755 }]);
      const name = `OpenJDK${major}U-jre_x64_linux_hotspot.tar.gz`;
      const link = routes.file(`https://${DOWNLOAD_HOST}/${name}`, archive);
      return json([{ binary: { package: { name, link, checksum: sha256(archive), size: archive.length } } }]);
    });
  }
}
