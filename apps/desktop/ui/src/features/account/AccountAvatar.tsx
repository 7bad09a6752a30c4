import { AssetIcon } from "../../components/icons/AssetIcon";
import "./account.css";

/** A player's face, cut out of the skin texture by the style sheet: the outer span is the face, the inner the hat. */
export function AccountAvatar({ skinUrl, previewAvatar }: { skinUrl?: string; previewAvatar?: string }) {
  if (previewAvatar) return <img className="account-avatar" src={previewAvatar} alt="" draggable={false} />;
  if (!skinUrl)
    return (
      <span className="account-avatar account-avatar-empty">
        <AssetIcon asset="account" size={16} />
      </span>
    );
  return (
    <span className="account-avatar" style={{ backgroundImage: `url(${JSON.stringify(skinUrl)})` }} aria-hidden>
      <span />
    </span>
  );
}
