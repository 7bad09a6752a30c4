package standin;

import static java.nio.charset.StandardCharsets.UTF_8;

import java.io.ByteArrayOutputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.time.Instant;
import java.time.LocalDateTime;
import java.time.format.DateTimeFormatter;
import java.util.zip.CRC32;
import java.util.zip.DeflaterOutputStream;

/** The files that playing leaves behind. Pictures are encoded by hand, as a headless runtime may lack an encoder. */
final class Traces {
  private static final int SKY = 0x7fb2f0;
  private static final int GRASS = 0x5d9c3f;
  private static final int EARTH = 0x7a5636;

  static void createWorld(String name) throws IOException {
    write(Paths.get("saves", name, "level.dat"), name.getBytes(UTF_8));
    write(Paths.get("saves", name, "icon.png"), landscape(64, 64));
  }

  /** Replaces the Quick Play history, if the launcher asked for one. */
  static void noteJoin(String history, String type, String id, String name) throws IOException {
    if (history == null) return;
    String form = "[{\"type\":\"%s\",\"id\":\"%s\",\"name\":\"%s\",\"lastPlayedTime\":\"%s\",\"gamemode\":\"survival\"}]";
    write(Paths.get(history), String.format(form, type, id, name, Instant.now()).getBytes(UTF_8));
  }

  static String takeScreenshot() throws IOException {
    String name = DateTimeFormatter.ofPattern("yyyy-MM-dd_HH.mm.ss").format(LocalDateTime.now()) + ".png";
    write(Paths.get("screenshots", name), landscape(640, 360));
    return name;
  }

  static void write(Path path, byte[] bytes) throws IOException {
    Files.createDirectories(path.toAbsolutePath().getParent());
    Files.write(path, bytes);
  }

  private static byte[] landscape(int width, int height) throws IOException {
    int block = height / 16;
    ByteBuffer rows = ByteBuffer.allocate(height * (1 + width * 3));
    for (int y = 0; y < height; y++) {
      rows.put((byte) 0); // No filter.
      for (int x = 0; x < width; x++) {
        int depth = y / block - 9 - (int) Math.round(2 * Math.sin(x / block / 3.0));
        int colour = depth < 0 ? SKY : depth == 0 ? GRASS : EARTH;
        rows.put((byte) (colour >> 16)).putShort((short) colour);
      }
    }
    return png(width, height, rows.array());
  }

  private static byte[] png(int width, int height, byte[] rows) throws IOException {
    ByteArrayOutputStream packed = new ByteArrayOutputStream();
    try (DeflaterOutputStream packer = new DeflaterOutputStream(packed)) {
      packer.write(rows);
    }
    byte[] eightBitRgb = {8, 2, 0, 0, 0};
    ByteArrayOutputStream file = new ByteArrayOutputStream();
    DataOutputStream out = new DataOutputStream(file);
    out.writeLong(0x89504e470d0a1a0aL);
    writeChunk(out, "IHDR", ByteBuffer.allocate(13).putInt(width).putInt(height).put(eightBitRgb).array());
    writeChunk(out, "IDAT", packed.toByteArray());
    writeChunk(out, "IEND", new byte[0]);
    return file.toByteArray();
  }

  private static void writeChunk(DataOutputStream out, String type, byte[] data) throws IOException {
    CRC32 checksum = new CRC32();
    checksum.update(type.getBytes(UTF_8));
    checksum.update(data);
    out.writeInt(data.length);
    out.writeBytes(type);
    out.write(data);
    out.writeInt((int) checksum.getValue());
  }
}
