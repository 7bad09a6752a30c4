// What the instance heading offers for an instance linked to a modpack: its version, the version change and unlinking.
import { useState } from "react";
import type { Instance, PackOrigin } from "../../bridge";
import { Button } from "../../components/Button";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { ProviderIcon } from "../../components/icons/ProviderIcon";
import { MenuItem } from "../../components/menus/Menu";
import { Tooltip } from "../../components/Tooltip";
import type { Provider } from "../../stores/catalogue";
import { ChangePackVersionDialog } from "./ChangePackVersionDialog";
import { UnlinkDialog } from "./UnlinkDialog";

/** A local pack takes any archive; a catalogue pack needs its project to list the other versions. */
function packVersionChangeable(link: PackOrigin) {
  return link.provider === null || link.project_id !== null;
}

function catalogueOf(link: PackOrigin): Provider | null {
  return link.provider === "modrinth" || link.provider === "curseforge" ? link.provider : null;
}

export type PackDialog = "version" | "unlink";

interface PackLinkProps {
  link: PackOrigin;
  /** Locked or dirty: the link may not change now. */
  disabled: boolean;
  onOpen: (dialog: PackDialog) => void;
}

export function PackLinkFacts({ link, disabled, onOpen }: PackLinkProps) {
  const provider = catalogueOf(link);
  const name = link.name || "modpack";
  const text = link.version ? `Pack ${link.version}` : "Pack version";
  return (
    <span className="instance-fact">
      {provider && <ProviderIcon provider={provider} />}
      {packVersionChangeable(link) ? (
        <Button
          variant="text"
          className="instance-pack-version"
          aria-label={`Change modpack version, currently ${link.version ?? "unknown"}`}
          disabled={disabled}
          onClick={() => onOpen("version")}
        >
          {text} ›
        </Button>
      ) : (
        `Pack ${link.version ?? ""}`.trimEnd()
      )}
      <Tooltip content={`Unlink ${name}`}>
        <Button variant="text" aria-label={`Unlink ${name}`} disabled={disabled} onClick={() => onOpen("unlink")}>
          <ActionIcon name="lock" size={14} />
        </Button>
      </Tooltip>
    </span>
  );
}

export function PackLinkMenuItems({ link, disabled, onOpen }: PackLinkProps) {
  return (
    <>
      {packVersionChangeable(link) && (
        <MenuItem icon="restart" disabled={disabled} afterClose={() => onOpen("version")}>
          Change modpack version…
        </MenuItem>
      )}
      <MenuItem icon="unlink" disabled={disabled} afterClose={() => onOpen("unlink")}>
        Unlink modpack…
      </MenuItem>
    </>
  );
}

interface PackLinkDialogsProps {
  instance: Instance;
  dialog: PackDialog | undefined;
  onClose: () => void;
  onFailure: (text: string) => void;
}

export function PackLinkDialogs({ instance, dialog, onClose, onFailure }: PackLinkDialogsProps) {
  // The unlink dialog stays mounted so that it can animate its closing.
  const [unlinkSeen, setUnlinkSeen] = useState(false);
  if (dialog === "unlink" && !unlinkSeen) setUnlinkSeen(true);
  if (!instance.pack) return null;
  return (
    <>
      {dialog === "version" && <ChangePackVersionDialog instance={instance} onClose={onClose} />}
      {unlinkSeen && (
        <UnlinkDialog instance={instance} open={dialog === "unlink"} onClose={onClose} onFailure={onFailure} />
      )}
    </>
  );
}
