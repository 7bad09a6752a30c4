// The column of icons at the left edge of the window. The shell supplies its links.
import { Link, useLocation, type LinkProps } from "@tanstack/react-router";
import { useEffect, useState, type ReactNode } from "react";
import { IconButton } from "../../components/Button";
import { AssetIcon, type AssetIconName } from "../../components/icons/AssetIcon";
import { Tooltip } from "../../components/Tooltip";
import "./NavigationRail.css";

/** Jobs shorter than this never flash the activity dot. */
const DOT_DELAY_MS = 200;

/** Each icon, and the filled form that stands in for it while its link is active. */
const RAIL_ICONS = {
  play: ["play", "play-filled"],
  explore: ["explore", "explore-filled"],
  wardrobe: ["apparel", "apparel-filled"],
  screenshots: ["image"],
  add: ["add"],
  settings: ["tune"],
  download: ["download"],
} satisfies Record<string, AssetIconName[]>;

type RailIconName = keyof typeof RAIL_ICONS;

export function RailIcon({ name }: { name: RailIconName }) {
  return RAIL_ICONS[name].map((asset) => <AssetIcon key={asset} asset={asset} size={22} />);
}

export function RailLink({ to, label, icon }: { to: NonNullable<LinkProps["to"]>; label: string; icon: RailIconName }) {
  // The pages of an instance belong to the library.
  const active = useLocation({
    select: ({ pathname }) =>
      to === "/" ? pathname === "/" || pathname.startsWith("/instances/") : pathname.startsWith(to),
  });
  return (
    <Tooltip content={label} side="right">
      <Link className="button icon-button rail-link" to={to} aria-label={label} data-active={active || undefined}>
        <RailIcon name={icon} />
      </Link>
    </Tooltip>
  );
}

function ActivityDot() {
  const [due, setDue] = useState(false);
  useEffect(() => {
    const timer = setTimeout(() => setDue(true), DOT_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);
  return due && <span className="rail-activity-dot" />;
}

interface NavigationRailProps {
  home: ReactNode;
  /** The links to the pages. */
  children: ReactNode;
  footer: ReactNode;
  onCreate: () => void;
  workingJobs: number;
}

export function NavigationRail({ home, children, footer, onCreate, workingJobs }: NavigationRailProps) {
  return (
    <aside className="navigation-rail" aria-label="Main navigation" data-drag-region>
      {/* Room for the window buttons of a platform that draws them over the page's corner. */}
      <div className="rail-window-strip" />
      {home}
      <hr />
      <nav aria-label="Launcher pages">{children}</nav>
      <hr />
      <IconButton className="rail-link" aria-label="Create an instance" tooltip tooltipSide="right" onClick={onCreate}>
        <RailIcon name="add" />
      </IconButton>
      <nav className="rail-utilities" aria-label="Launcher utilities">
        {footer}
        {workingJobs > 0 && <ActivityDot />}
      </nav>
    </aside>
  );
}
