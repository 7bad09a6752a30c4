/** The cape: two sheets in the same place, so that one can fade in over the other. */
import { BoxGeometry, Group, Mesh, type MeshLambertMaterial } from "three";
import { skinBoxFaces } from "../layout";
import { boxMaterial, mapBox, pixelTexture, setTexture } from "./surfaces";

export const CAPE_TILT = -0.14;
const SIZE = [10, 16, 1] as const;
const LAYOUT_HEIGHT = 32;

class Sheet {
  readonly mesh: Mesh<BoxGeometry, MeshLambertMaterial>;
  image: HTMLImageElement | null = null;

  constructor(geometry: BoxGeometry) {
    this.mesh = new Mesh(geometry, boxMaterial({ alphaTest: 0.1 }));
    this.mesh.visible = false;
  }

  show(image: HTMLImageElement | null) {
    this.image = image;
    this.mesh.visible = image !== null;
    this.mesh.material.map?.dispose();
    setTexture(this.mesh.material, image && pixelTexture(image));
  }

  setBlending(blending: boolean) {
    this.mesh.material.setValues({ transparent: blending, depthWrite: !blending, opacity: 1 });
    this.mesh.material.needsUpdate = true;
  }
}

export class Cape {
  /** Hangs from the shoulders, in the torso's frame. */
  readonly pivot = new Group();
  private readonly geometry = new BoxGeometry(...SIZE).translate(0, -SIZE[1] / 2, 0);
  private readonly current = new Sheet(this.geometry);
  private readonly outgoing = new Sheet(this.geometry);
  private fade: { clock: Animation; startOpacity: number } | null = null;

  constructor() {
    mapBox(this.geometry, skinBoxFaces(0, 0, ...SIZE), LAYOUT_HEIGHT);
    this.current.mesh.renderOrder = 1;
    this.outgoing.setBlending(true);
    this.pivot.position.set(0, 12, -2.7);
    this.pivot.rotation.set(CAPE_TILT, Math.PI, 0, "YXZ");
    this.pivot.add(this.outgoing.mesh, this.current.mesh);
  }

  shows(image: HTMLImageElement | null): boolean {
    return image?.src === this.current.image?.src;
  }

  /** Swaps at once, or cross-fades with `timing`. */
  change(image: HTMLImageElement | null, timing: EffectTiming | null) {
    const { image: previous, mesh } = this.mostVisibleSheet();
    const startOpacity = mesh.material.opacity;
    this.finishFade();
    this.current.show(image);
    if (!timing) return;

    this.outgoing.show(previous);
    this.current.setBlending(true);
    // An animation of nothing: the browser keeps the time and applies the style sheet's easing.
    const clock = new Animation(new KeyframeEffect(null, null, { ...timing, fill: "both" }), document.timeline);
    clock.play();
    this.fade = { clock, startOpacity };
  }

  advanceFade() {
    if (!this.fade) return;
    const progress = this.fade.clock.effect?.getComputedTiming().progress ?? 1;
    if (progress >= 1) return this.finishFade();
    this.current.mesh.material.opacity = progress;
    // Under a new cape the old one stays solid, or the figure would show through both.
    this.outgoing.mesh.material.opacity = this.fade.startOpacity * (this.current.image ? 1 : 1 - progress);
  }

  finishFade() {
    if (!this.fade) return;
    this.fade.clock.cancel();
    this.fade = null;
    this.outgoing.show(null);
    this.current.setBlending(false);
  }

  dispose() {
    this.finishFade();
    this.current.show(null);
    this.current.mesh.material.dispose();
    this.outgoing.mesh.material.dispose();
    this.geometry.dispose();
  }

  /** A change in the middle of a fade starts from the cape that the player sees most of. */
  private mostVisibleSheet(): Sheet {
    const arrived = this.current.image && this.current.mesh.material.opacity >= 0.5;
    return this.outgoing.image && !arrived ? this.outgoing : this.current;
  }
}
