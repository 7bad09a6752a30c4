// One row of the content table: its name, tags, size and actions.
import { memo } from "react";
import type { ContentKind } from "../../bridge";
import { Button } from "../../components/Button";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { MenuItem, MenuPopup, MenuRoot, MenuTrigger } from "../../components/menus/Menu";
import { ListSwitch } from "../../components/forms/SettingsSwitch";
import { ModArt } from "./artwork/useContentArtwork";
import { baseName, sizeText, type ContentRow } from "./contentRows";
import { RowTip } from "./RowTip";
import { VersionButton } from "./VersionButton";

export type RowAction = "enable" | "disable" | "keep" | "manage" | "remove";

export interface RowViewProps {
  row: ContentRow;
  picture?: string | null;
  busy: boolean;
  locked: boolean;
  dirty: boolean;
  kind: ContentKind;
  packName: string;
  /** Whether the row offers the version button. */
  versions: boolean;
  update?: string;
  blocked?: string;
  onAction: (row: ContentRow, action: RowAction) => void;
  onVersion: (row: ContentRow) => void;
  onUnlink: () => void;
}

/** Scrolling brings rows in and out many times a second, so a row that did not change is not built again. */
export const ContentRowView = memo(function ContentRowView({
  row,
  picture,
  busy,
  locked,
  dirty,
  kind,
  packName,
  versions,
  update,
  blocked,
  onAction,
  onVersion,
  onUnlink,
}: RowViewProps) {
  const { file, details } = row;
  const name = details?.name || baseName(file.filename);
  const requiredBy = file.required_by.length;
  return (
    <tr
      className="content-row"
      data-key={row.key}
      data-disabled={!file.enabled || undefined}
      aria-busy={busy || undefined}
    >
      <td>
        <div className="content-name">
          <ModArt src={picture} />
          <span className="content-text">
            <RowTip.Trigger content={file.filename}>
              <strong tabIndex={0}>{name}</strong>
            </RowTip.Trigger>
            {details?.name && <small>{details.version || file.filename}</small>}
          </span>
          {(file.dependency || file.kept) && (
            <RowTip.Trigger
              content={[
                file.dependency && "Eligible for optional cleanup when no longer required.",
                file.kept && "Kept installed. Choose Make managed to include it in optional dependency cleanup again.",
                requiredBy > 0 &&
                  `Required by ${requiredBy} ${requiredBy === 1 ? "mod" : "mods"}: ${file.required_by.map(baseName).join(", ")}`,
              ]
                .filter(Boolean)
                .join(" ")}
            >
              <span>
                <MenuRoot>
                  <MenuTrigger className="tag dependency-tag" disabled={locked || busy || file.bundled}>
                    {file.kept ? "Kept" : "Managed"}
                    {requiredBy > 0 && ` · ${requiredBy}`}
                    <ActionIcon name="chevronDown" size={12} />
                  </MenuTrigger>
                  <MenuPopup>
                    <MenuItem
                      icon={file.kept ? "link" : "lock"}
                      onClick={() => onAction(row, file.kept ? "manage" : "keep")}
                    >
                      {file.kept ? "Make managed" : "Keep installed"}
                    </MenuItem>
                  </MenuPopup>
                </MenuRoot>
              </span>
            </RowTip.Trigger>
          )}
          {!file.dependency && !file.kept && requiredBy > 0 && (
            <RowTip.Trigger content={file.required_by.map(baseName).join(", ")}>
              <span className="tag" tabIndex={0}>
                Required by {requiredBy} {requiredBy === 1 ? "mod" : "mods"}
              </span>
            </RowTip.Trigger>
          )}
        </div>
      </td>
      <td className="content-size">{sizeText(file)}</td>
      <td>
        <div className="content-actions">
          {file.bundled ? (
            <RowTip.Trigger content={`Unlink ${packName}`}>
              <Button variant="text" aria-label={`Unlink ${packName}`} disabled={locked || dirty} onClick={onUnlink}>
                <ActionIcon name="lock" />
              </Button>
            </RowTip.Trigger>
          ) : (
            <>
              {versions && (
                <VersionButton
                  update={update}
                  blocked={blocked}
                  disabled={locked || busy}
                  onClick={() => onVersion(row)}
                />
              )}
              {kind === "mod" && (
                <ListSwitch
                  label={`Enable ${baseName(file.filename)}`}
                  checked={file.enabled}
                  disabled={locked || busy}
                  onChange={(on) => onAction(row, on ? "enable" : "disable")}
                />
              )}
              <Button
                variant="text"
                aria-label={`Remove ${baseName(file.filename)}`}
                disabled={locked || busy}
                onClick={() => onAction(row, "remove")}
              >
                Remove
              </Button>
            </>
          )}
        </div>
      </td>
    </tr>
  );
});
