// Files that an author allows only from the catalogue's website: the player fetches each one and hands it over here.
import { useState } from "react";
import { chooseFile, failureMessage, invokeCommand, openUrl, type ManualFile } from "../../bridge";
import { Alert } from "../../components/Alert";
import { Button } from "../../components/Button";
import { CheckMark } from "../../components/icons/ActionIcon";
import { Tooltip } from "../../components/Tooltip";
import { ModArt } from "../content/artwork/useContentArtwork";
import "./notifications.css";

interface ManualDownloadListProps {
  files: readonly ManualFile[];
  onImported: (id: string) => void;
  /** The program watches the Downloads folder for these files itself. */
  watching?: boolean;
}

export function ManualDownloadList({ files, onImported, watching = false }: ManualDownloadListProps) {
  const [verifying, setVerifying] = useState<string>();
  const [error, setError] = useState("");
  if (files.length === 0) return null;

  async function choose(file: ManualFile) {
    setError("");
    setVerifying(file.id);
    try {
      const path = await chooseFile({ title: `Choose ${file.filename}` });
      if (!path) return;
      await invokeCommand("import_curseforge_download", { version: file.id, path });
      onImported(file.id);
    } catch (failure) {
      setError(failureMessage(failure));
    } finally {
      setVerifying(undefined);
    }
  }

  return (
    <div className="manual-downloads">
      <p className="muted">
        {watching
          ? "Files saved to Downloads are detected automatically. If you saved a file elsewhere, choose it here."
          : "These authors require downloading from CurseForge. Download each file, then choose it here to continue."}
      </p>
      <ul className="plain-list row-list">
        {files.map((file) => (
          <li key={file.id}>
            <ModArt src={file.icon} />
            <span className="manual-download-name">
              <strong>{file.name}</strong>
              <Tooltip content={file.filename}>
                <small tabIndex={0}>{file.filename}</small>
              </Tooltip>
            </span>
            {file.verified ? (
              <span className="manual-download-verified">
                <CheckMark /> Verified
              </span>
            ) : (
              <span className="manual-download-actions">
                <a
                  className="button"
                  href={file.url}
                  data-external-href={file.url}
                  aria-label={`Download ${file.name} from CurseForge`}
                  onClick={(event) => {
                    event.preventDefault();
                    setError("");
                    openUrl(file.url).catch((failure: unknown) => setError(failureMessage(failure)));
                  }}
                >
                  Download
                </a>
                <Button
                  aria-label={`Choose file for ${file.name}`}
                  disabled={verifying !== undefined}
                  onClick={() => void choose(file)}
                >
                  {verifying === file.id ? "Verifying…" : "Choose file"}
                </Button>
              </span>
            )}
          </li>
        ))}
      </ul>
      <Alert>{error}</Alert>
    </div>
  );
}
