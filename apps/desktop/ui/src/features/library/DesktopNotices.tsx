// What the launcher cannot do on this desktop, said on its first screen rather than when the player runs into it.
import { useState } from "react";
import { invokeCommand, isDesktopShell, type DesktopSupport } from "../../bridge";
import { AssetIcon, type AssetIconName } from "../../components/icons/AssetIcon";
import { useLiveEffect } from "../../lib/useLiveEffect";
import { useOnline } from "../../lib/useOnline";

/**
 * Asked once per page, as soon as the page starts, so that the answer is there before the first screen shows. A
 * keyring or a tray that appears later counts from the next start.
 */
const support = isDesktopShell() ? invokeCommand("desktop_support").catch(() => undefined) : undefined;

interface Notice {
  icon: AssetIconName;
  text: string;
}

export function DesktopNotices() {
  const online = useOnline();
  const [supported, setSupported] = useState<DesktopSupport>();
  useLiveEffect((live) => void support?.then((answer) => live() && setSupported(answer)), []);
  if (!isDesktopShell()) return null;

  const notices: Notice[] = [];
  if (!online)
    notices.push({ icon: "signal-off", text: "You’re offline. Signing in, downloads and Discover need a connection." });
  if (supported?.keyring === false)
    notices.push({ icon: "key-off", text: "No secure storage was found, so a sign-in lasts only until you quit." });
  if (supported?.tray === false)
    notices.push({ icon: "tray-off", text: "This desktop has no tray, so the window stays open while you play." });
  if (notices.length === 0) return null;
  return (
    <ul className="notice desktop-notices" aria-label="What this desktop lacks">
      {notices.map(({ icon, text }) => (
        <li key={icon}>
          <AssetIcon asset={icon} size={16} />
          {text}
        </li>
      ))}
    </ul>
  );
}
