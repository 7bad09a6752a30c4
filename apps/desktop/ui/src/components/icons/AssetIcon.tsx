// The symbols of navigation and settings: icon files painted as masks in the current colour.
import type { CSSProperties } from "react";
import mark from "../../assets/brand/mark.svg";
import { classNames } from "../classNames";
import { assetFiles } from "./assetFiles";
import "./icons.css";

export type AssetIconName = keyof typeof assetFiles;

interface AssetIconProps {
  asset: AssetIconName;
  className?: string;
  size?: number;
}

export function AssetIcon({ asset, className, size = 18 }: AssetIconProps) {
  const style = {
    maskImage: `url("${assetFiles[asset]}")`,
    "--asset-width": `${size}px`,
    "--asset-height": `${size}px`,
  } as CSSProperties;
  return <span className={classNames("asset-icon", className)} data-icon={asset} style={style} aria-hidden />;
}

export function NavigationIcon({ name }: { name: AssetIconName | "brand" }) {
  if (name === "brand") return <img className="icon icon-brand" src={mark} alt="" draggable={false} />;
  return <AssetIcon asset={name} className={`icon icon-${name}`} size={20} />;
}
