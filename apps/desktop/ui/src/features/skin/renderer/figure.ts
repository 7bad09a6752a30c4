/**
 * The player's body: six parts of two layers each, on the joints that the idle animation moves.
 * One unit is one texel of a 64-wide skin. The feet stand at y = 0 and the figure faces +Z.
 */
import { BoxGeometry, Group, Mesh, type MeshLambertMaterial } from "three";
import { PART_NAMES, partLayout, skinBoxFaces, type PartName, type Point } from "../layout";
import { boxMaterial, mapBox, pixelTexture, setTexture, sliceFaces } from "./surfaces";

const HIP_HEIGHT = 12;
const UPPER_ARM_LENGTH = 6;
const ARM_SPREAD = 0.035;

/** The legs hang from the figure itself and the rest from the torso, which turns and breathes above the hips. */
const JOINTS: Record<PartName, Point> = {
  head: [0, 12],
  body: [0, 12],
  rightArm: [-6, 12],
  leftArm: [6, 12],
  rightLeg: [-2, HIP_HEIGHT],
  leftLeg: [2, HIP_HEIGHT],
};

type Layer = "base" | "layer";

class Part {
  readonly pivot = new Group();
  /** For each layer one box, or the upper and the lower half of a limb that bends. */
  private readonly boxes: Record<Layer, Mesh[]>;

  constructor(
    private readonly name: PartName,
    materials: Record<Layer, MeshLambertMaterial>,
    elbow?: Group,
  ) {
    this.pivot.position.set(...JOINTS[name], 0);
    this.boxes = {
      base: this.build("base", materials.base, elbow),
      layer: this.build("layer", materials.layer, elbow),
    };
    if (elbow) this.pivot.add(elbow.translateY(-UPPER_ARM_LENGTH));
  }

  applyModel(slim: boolean, legacy: boolean) {
    const layout = partLayout(this.name, slim, legacy);
    const classicWidth = partLayout(this.name).size[0];
    const narrowing = classicWidth - layout.size[0];
    const [jointX] = JOINTS[this.name];
    this.pivot.position.x = jointX - (Math.sign(jointX) * narrowing) / 2;
    this.pivot.scale.x = layout.mirrored ? -1 : 1;

    for (const layer of ["base", "layer"] as const) {
      const faces = skinBoxFaces(...layout[layer], ...layout.size);
      const builtWidth = classicWidth + 2 * this.margin(layer);
      this.boxes[layer].forEach((box, index, boxes) => {
        box.scale.x = (builtWidth - narrowing) / builtWidth;
        box.visible = layer === "base" || layout.layered;
        mapBox(box.geometry, sliceFaces(faces, index, boxes.length));
      });
    }
  }

  dispose() {
    for (const box of Object.values(this.boxes).flat()) box.geometry.dispose();
  }

  /** How far a layer stands off the body. */
  private margin(layer: Layer): number {
    if (layer === "base") return 0;
    return this.name === "head" ? 0.5 : 0.25;
  }

  private build(layer: Layer, material: MeshLambertMaterial, elbow?: Group): Mesh[] {
    const [width, height, depth] = partLayout(this.name).size;
    const margin = this.margin(layer);
    const addBox = (parent: Group, boxHeight: number, centreY: number) => {
      const box = new Mesh(new BoxGeometry(width + 2 * margin, boxHeight, depth + 2 * margin), material);
      parent.add(box.translateY(centreY));
      return box;
    };

    if (!elbow) return [addBox(this.pivot, height + 2 * margin, this.name === "head" ? height / 2 : -height / 2)];
    const half = height / 2 + margin;
    return [addBox(this.pivot, half, margin - half / 2), addBox(elbow, half, -half / 2)];
  }
}

export class Figure {
  readonly root = new Group();
  readonly torso = new Group();
  readonly rightElbow = new Group();
  readonly leftElbow = new Group();
  private readonly parts: Record<PartName, Part>;
  private readonly materials = {
    base: boxMaterial({ alphaTest: 0.1 }),
    layer: boxMaterial({ alphaTest: 0.01, transparent: true, depthWrite: false }),
  };

  constructor({ forearms }: { forearms: boolean }) {
    const part = (name: PartName, parent: Group, elbow?: Group) => {
      const made = new Part(name, this.materials, forearms ? elbow : undefined);
      parent.add(made.pivot);
      return made;
    };
    this.root.add(this.torso.translateY(HIP_HEIGHT));
    this.parts = {
      head: part("head", this.torso),
      body: part("body", this.torso),
      rightArm: part("rightArm", this.torso, this.rightElbow),
      leftArm: part("leftArm", this.torso, this.leftElbow),
      rightLeg: part("rightLeg", this.root),
      leftLeg: part("leftLeg", this.root),
    };
    this.joint("rightArm").rotation.z = -ARM_SPREAD;
    this.joint("leftArm").rotation.z = ARM_SPREAD;
  }

  get dressed(): boolean {
    return this.materials.base.map !== null;
  }

  joint(name: PartName): Group {
    return this.parts[name].pivot;
  }

  wear(skin: HTMLCanvasElement, slim: boolean, legacy: boolean) {
    this.materials.base.map?.dispose();
    const texture = pixelTexture(skin);
    for (const material of Object.values(this.materials)) setTexture(material, texture);
    for (const name of PART_NAMES) this.parts[name].applyModel(slim, legacy);
  }

  dispose() {
    for (const part of Object.values(this.parts)) part.dispose();
    this.materials.base.map?.dispose();
    for (const material of Object.values(this.materials)) material.dispose();
  }
}
