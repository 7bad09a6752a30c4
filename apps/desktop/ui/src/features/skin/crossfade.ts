/** Cross-fades between skins and between capes, timed by the style sheet's motion tokens. */
import { motionDuration, motionEasing } from "../../lib/motion";

export function crossfadeTiming(): EffectTiming {
  return { duration: motionDuration("--motion-crossfade"), easing: motionEasing("--motion-ease-blend") };
}

export function crossfade(outgoing: Element, incoming: Element) {
  const blur = getComputedStyle(incoming).getPropertyValue("--motion-blur");
  const shown = { opacity: 1, filter: "blur(0px)" };
  const gone = { opacity: 0, filter: `blur(${blur})` };
  const timing = crossfadeTiming();
  outgoing.animate([shown, gone], timing);
  incoming.animate([gone, shown], timing);
}
