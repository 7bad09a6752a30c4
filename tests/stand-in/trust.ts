/** WebKit ignores `SSL_CERT_FILE`, so it is run with the stand-in's authority bound over the system's bundle. */

const SYSTEM_BUNDLE = "/etc/ssl/certs/ca-certificates.crt";

/** The arguments of `bwrap` that run `command` trusting `certificateFile` alone. */
export function trusting(certificateFile: string, command: string[]): string[] {
  return ["--dev-bind", "/", "/", "--ro-bind", certificateFile, SYSTEM_BUNDLE, "--", ...command];
}
