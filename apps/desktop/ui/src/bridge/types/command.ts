/** One row of the command table: the argument object (`void` when there is none) and the answer. */
export interface Command<Arguments, Answer = null> {
  arguments: Arguments;
  answer: Answer;
}

/** The argument of the many commands that only name an instance. */
export interface ById {
  id: string;
}
