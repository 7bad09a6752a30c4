package standin;

/** Stands where a mod loader's main class stands: it says where it came from, and starts the game. */
public final class Loader {
  public static void main(String[] args) throws Exception {
    System.out.println("Loader started from " + Loader.class.getProtectionDomain().getCodeSource().getLocation());
    Class.forName("standin.Game").getMethod("main", String[].class).invoke(null, (Object) args);
  }
}
