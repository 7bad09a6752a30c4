// Our own glyphs for the mod loaders, each in its loader's colour.
import fabric from "../../assets/loaders/fabric.svg";
import forge from "../../assets/loaders/forge.svg";
import neoforge from "../../assets/loaders/neoforge.svg";
import vanilla from "../../assets/loaders/vanilla.svg";
import "./icons.css";

const glyphs = { vanilla, fabric, forge, neoforge };

export function LoaderIcon({ loader, size = 14 }: { loader: keyof typeof glyphs; size?: number }) {
  return <img className="loader-icon" src={glyphs[loader]} width={size} height={size} alt="" draggable={false} />;
}
