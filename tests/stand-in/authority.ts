/** A throw-away certificate authority. Certificates are made when a host is first asked for, so starting is cheap. */
import { execFile } from "node:child_process";
import { join } from "node:path";
import { createSecureContext, type SecureContext } from "node:tls";
import { promisify } from "node:util";

const run = promisify(execFile);
const NEW_CERTIFICATE = "req -x509 -config /dev/null -days 30 -noenc -newkey ec -pkeyopt ec_paramgen_curve:P-256";

async function newCertificate(name: string, options: string[]): Promise<string> {
  const { stdout } = await run("openssl", [...NEW_CERTIFICATE.split(" "), "-subj", `/O=${name}`, ...options]);
  return stdout;
}

export class Authority {
  /** The PEM file that a client has to trust. */
  readonly certificateFile: string;
  private readonly keyFile: string;
  private readonly issued = new Map<string, Promise<SecureContext>>();

  private constructor(folder: string) {
    this.certificateFile = join(folder, "authority.pem");
    this.keyFile = join(folder, "authority.key");
  }

  static async create(folder: string): Promise<Authority> {
    const authority = new Authority(folder);
    await newCertificate("Stand-in authority", [
      ...["-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"],
      ...["-keyout", authority.keyFile, "-out", authority.certificateFile],
    ]);
    return authority;
  }

  /** A key and certificate for `host`. An untrusted one is valid in every way but signed by itself. */
  identity(host: string, trusted: boolean): Promise<SecureContext> {
    const key = `${host} ${trusted}`;
    const identity = this.issued.get(key) ?? this.issue(host, trusted);
    this.issued.set(key, identity);
    return identity;
  }

  private async issue(host: string, trusted: boolean): Promise<SecureContext> {
    const signer = trusted ? ["-CA", this.certificateFile, "-CAkey", this.keyFile] : [];
    const pem = await newCertificate("Stand-in", ["-addext", `subjectAltName=DNS:${host}`, "-keyout", "-", ...signer]);
    return createSecureContext({ key: pem, cert: pem });
  }
}
