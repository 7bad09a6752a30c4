// The wardrobe: the selected account's figure, its official capes and the page's library of skins. Picking only
// previews; the account changes on "Apply", the skin first, so that a refused skin leaves the cape unsent.
import { useEffect, useState } from "react";
import { failureText, invokeCommand } from "../../bridge";
import { Alert } from "../../components/Alert";
import { Button, IconButton } from "../../components/Button";
import { EmptyState } from "../../components/EmptyState";
import { ActionIcon } from "../../components/icons/ActionIcon";
import { MenuItem, MenuPopup, MenuRoot, MenuSeparator, MenuTrigger } from "../../components/menus/Menu";
import { Tooltip } from "../../components/Tooltip";
import { notify, notifyError } from "../../lib/notify";
import { useLauncher } from "../../stores";
import {
  deleteSavedSkin,
  pngBytes,
  rememberImportedTexture,
  textureKey,
  type SavedSkin,
} from "../../stores/skinLibrary";
import { AccountMenu } from "../account/AccountMenu";
import { SkinThumbnail } from "../skin/SkinThumbnail";
import { SkinViewer } from "../skin/SkinViewer";
import { useSkinStudio } from "../skin/skinStudio";
import { SkinDialog, type DialogMode } from "./SkinDialog";
import { useSavedSkins } from "./useSavedSkins";
import { wardrobe, type CapeChoice } from "./wardrobeState";
import "./wardrobe.css";

export function WardrobePage() {
  const auth = useLauncher(({ auth }) => auth);
  const { profile } = auth;
  const library = useSavedSkins();
  const studio = useSkinStudio();
  const [selection, setSelection] = useState<SavedSkin | null>(null);
  const [capeChoice, setCapeChoice] = useState<CapeChoice>(undefined);
  const [dialog, setDialog] = useState<{ mode: DialogMode; open: boolean; opening: number }>();
  const busy = auth.busy || auth.restoring;
  const state = wardrobe({
    profile,
    account: auth.account,
    busy,
    library: library.skins,
    textures: library.textures,
    selection,
    capeChoice,
  });

  // Another account starts from what it wears.
  const uuid = profile?.uuid;
  useEffect(() => {
    setSelection(null);
    setCapeChoice(undefined);
  }, [uuid]);

  const chosenCape = profile?.capes.find(({ id }) => id === state.chosenCape);

  async function apply() {
    if (!profile || !state.mayApply) return;
    const { pendingSkin, capePending, chosenCape: capeId } = state;
    if (pendingSkin) {
      const changed = await auth.changeAppearance(profile.uuid, {
        kind: "skin",
        model: pendingSkin.model,
        png: [...pngBytes(pendingSkin)],
      });
      if (!changed) return;
      const worn = changed.profile;
      if (worn?.uuid === profile.uuid && worn.skin) {
        const skin = worn.skin;
        library.setTextures((textures) => new Map(textures).set(textureKey(skin), pendingSkin.id));
        rememberImportedTexture(skin, pendingSkin.id).catch(() => library.setFailed(true));
      }
      setSelection((current) => (current?.id === pendingSkin.id ? null : current));
    }
    if (capePending) {
      const changed = await auth.changeAppearance(profile.uuid, { kind: "cape", id: capeId });
      if (!changed) return;
      setCapeChoice((current) => (current === capeId ? undefined : current));
    }
    notify("Appearance updated", { type: "success" });
  }

  function saved(record: SavedSkin) {
    if (!dialog) return;
    const { mode } = dialog;
    if (mode.kind === "add") {
      library.setSkins((skins) => [record, ...skins.filter(({ id }) => id !== record.id)]);
      setSelection(record);
    } else {
      const old = mode.skin;
      library.setSkins((skins) =>
        skins.filter(({ id }) => id !== record.id || id === old.id).map((skin) => (skin.id === old.id ? record : skin)),
      );
      const wasSelected = selection?.id === old.id;
      const wasEquipped = selection === null && state.equippedId === old.id && old.id !== record.id;
      if (wasSelected || wasEquipped) setSelection(record);
    }
    setDialog({ ...dialog, open: false });
  }

  async function download(skin: SavedSkin) {
    try {
      await invokeCommand("export_skin_png", { name: skin.name, png: [...pngBytes(skin)], model: skin.model });
    } catch (failure) {
      notifyError("Couldn’t download skin", failureText(failure));
    }
  }

  async function remove(skin: SavedSkin) {
    try {
      await deleteSavedSkin(skin.id);
      library.setSkins((skins) => skins.filter(({ id }) => id !== skin.id));
      setSelection((current) => (current?.id === skin.id ? null : current));
    } catch (failure) {
      notifyError("Couldn’t remove saved skin", failureText(failure));
    }
  }

  const openDialog = (mode: DialogMode) => setDialog({ mode, open: true, opening: (dialog?.opening ?? 0) + 1 });
  const preview = (skin: SavedSkin) => setSelection(skin.id === state.equippedId ? null : skin);

  return (
    <section className="content-page wardrobe-page" aria-label="Wardrobe">
      <section className="wardrobe-stage panel" aria-label="Appearance preview">
        <div className="wardrobe-nameplate">
          <AccountMenu nameplate />
        </div>
        <div className="wardrobe-figure">
          {state.shownSkin ? (
            <SkinViewer
              wardrobe
              skin={state.shownSkin}
              name={profile?.name ?? "Skin preview"}
              capeUrl={chosenCape?.url ?? null}
            />
          ) : (
            <EmptyState icon="search" title="No skin selected" />
          )}
        </div>
        {state.shownSkin && <div className="wardrobe-floor" aria-hidden />}
        {!auth.account && !auth.restoring && (
          <Button variant="primary" className="wardrobe-sign-in" onClick={() => void auth.begin()}>
            Sign in to make changes
          </Button>
        )}
        <footer
          className="wardrobe-footer"
          data-visible={state.pending}
          aria-hidden={!state.pending}
          inert={!state.pending}
        >
          <span className="wardrobe-footer-label">Preview</span>
          <Button
            disabled={auth.busy}
            onClick={() => {
              setSelection(null);
              setCapeChoice(undefined);
            }}
          >
            Revert
          </Button>
          <Button variant="primary" disabled={!state.mayApply} onClick={() => void apply()}>
            Apply
          </Button>
        </footer>
      </section>

      <div className="wardrobe-side panel">
        {profile && (
          <section className="wardrobe-capes" aria-labelledby="wardrobe-capes-heading">
            <h2 id="wardrobe-capes-heading">
              <ActionIcon name="cape" /> Capes
            </h2>
            {profile.capes.length === 0 ? (
              <p className="wardrobe-note">
                {auth.restoring ? "Loading capes…" : "This account has no official capes."}
              </p>
            ) : (
              <div className="cape-list" role="group" aria-label="Preview an official cape">
                <Tooltip content="No cape" side="top">
                  <button
                    type="button"
                    className="cape-button cape-none"
                    aria-label="No cape"
                    aria-pressed={state.chosenCape === null}
                    onClick={() => setCapeChoice(state.activeCape ? null : undefined)}
                  >
                    ∅
                  </button>
                </Tooltip>
                {profile.capes.map((cape) => (
                  <Tooltip key={cape.id} content={cape.name} side="top">
                    <button
                      type="button"
                      className="cape-button"
                      aria-label={cape.active ? `${cape.name}, equipped` : cape.name}
                      aria-pressed={state.chosenCape === cape.id}
                      data-equipped={cape.active || undefined}
                      onClick={() => setCapeChoice(cape.active ? undefined : cape.id)}
                    >
                      <span className="cape-swatch" style={{ backgroundImage: `url("${cape.url}")` }} />
                    </button>
                  </Tooltip>
                ))}
              </div>
            )}
          </section>
        )}

        <section className="wardrobe-library" aria-labelledby="wardrobe-library-heading">
          <h2 id="wardrobe-library-heading">Skin Library</h2>
          {library.failed && <Alert>Couldn’t load your skin library.</Alert>}
          <ul className="plain-list skin-grid">
            <li>
              <button
                type="button"
                className="card-button skin-card skin-add"
                onClick={() => openDialog({ kind: "add" })}
              >
                <span className="skin-add-mark" aria-hidden>
                  <ActionIcon name="plus" size={20} />
                </span>
                <span className="skin-card-name">Add skin</span>
              </button>
            </li>
            {library.skins.map((skin) => {
              const equipped = skin.id === state.equippedId;
              const pressed = state.pendingSkin ? state.pendingSkin.id === skin.id : equipped;
              return (
                <li key={skin.id} className="skin-entry" data-equipped={equipped || undefined}>
                  <button
                    type="button"
                    className="card-button skin-card"
                    aria-label={equipped ? `${skin.name}, equipped` : `Preview ${skin.name}`}
                    aria-pressed={pressed}
                    onClick={() => preview(skin)}
                  >
                    <SkinThumbnail skin={skin} name={skin.name} studio={studio} />
                    <span className="skin-card-name truncate">{skin.name}</span>
                    <span className="skin-card-model">{skin.model === "slim" ? "Slim" : "Classic"}</span>
                  </button>
                  {equipped && (
                    <span className="skin-equipped" aria-hidden>
                      <ActionIcon name="check" size={12} />
                    </span>
                  )}
                  <MenuRoot>
                    <MenuTrigger
                      render={<IconButton className="skin-more" aria-label={`More actions for ${skin.name}`} />}
                    >
                      <ActionIcon name="more" />
                    </MenuTrigger>
                    <MenuPopup>
                      <MenuItem icon="edit" afterClose={() => openDialog({ kind: "edit", skin })}>
                        Edit…
                      </MenuItem>
                      <MenuItem icon="upload" afterClose={() => openDialog({ kind: "replace", skin })}>
                        Replace…
                      </MenuItem>
                      <MenuItem icon="download" afterClose={() => void download(skin)}>
                        Download
                      </MenuItem>
                      <MenuSeparator />
                      <MenuItem icon="delete" danger afterClose={() => void remove(skin)}>
                        Delete
                      </MenuItem>
                    </MenuPopup>
                  </MenuRoot>
                </li>
              );
            })}
          </ul>
        </section>
      </div>

      {dialog && (
        <SkinDialog
          key={dialog.opening}
          mode={dialog.mode}
          open={dialog.open}
          wornModel={profile?.skin?.model}
          onClose={() => setDialog({ ...dialog, open: false })}
          onClosed={() => setDialog((current) => (current?.open ? current : undefined))}
          onSaved={saved}
        />
      )}
    </section>
  );
}
