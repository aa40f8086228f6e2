/*Output C file translated by YACC
 *Tarvik Final Project
 *Quennold Dec 17, 2002
 */

#include<stdlib.h>
#include<stdio.h>
/* Runs a hundred assignments to b, each overwriting the last, and returns b without reading a.
   main requires exactly a hundred command-line arguments, converts each with atoi and hands them
   to f in order, so the parameter list, the argument count test and the call have to agree on the
   same length. */
int f(int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a, int a)
{
int b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b, b;

/* The constant runs one ahead of the statement's position: the first statement stores 2, the
   fiftieth 51 and the hundredth 101. */
b = 2; 
b = 3; 
b = 4; 
b = 5; 
b = 6; 
b = 7; 
b = 8; 
b = 9; 
b = 10; 
b = 11; 
b = 12; 
b = 13; 
b = 14; 
b = 15; 
b = 16; 
b = 17; 
b = 18; 
b = 19; 
b = 20; 
b = 21; 
b = 22; 
b = 23; 
b = 24; 
b = 25; 
b = 26; 
b = 27; 
b = 28; 
b = 29; 
b = 30; 
b = 31; 
b = 32; 
b = 33; 
b = 34; 
b = 35; 
b = 36; 
b = 37; 
b = 38; 
b = 39; 
b = 40; 
b = 41; 
b = 42; 
b = 43; 
b = 44; 
b = 45; 
b = 46; 
b = 47; 
b = 48; 
b = 49; 
b = 50; 
b = 51; 
b = 52; 
b = 53; 
b = 54; 
b = 55; 
b = 56; 
b = 57; 
b = 58; 
b = 59; 
b = 60; 
b = 61; 
b = 62; 
b = 63; 
b = 64; 
b = 65; 
b = 66; 
b = 67; 
b = 68; 
b = 69; 
b = 70; 
b = 71; 
b = 72; 
b = 73; 
b = 74; 
b = 75; 
b = 76; 
b = 77; 
b = 78; 
b = 79; 
b = 80; 
b = 81; 
b = 82; 
b = 83; 
b = 84; 
b = 85; 
b = 86; 
b = 87; 
b = 88; 
b = 89; 
b = 90; 
b = 91; 
b = 92; 
b = 93; 
b = 94; 
b = 95; 
b = 96; 
b = 97; 
b = 98; 
b = 99; 
b = 100; 
/* Last of the hundred statements; no assignment reads b, so this value alone reaches the return
   and the 99 stored before it are dropped. */
b = 101; 
return b;
}


/* Old K&R form: the parameter types follow the list and the return type is left out, which relies
   on the implicit int that C99 removed. */
main(argc, argv )
int argc; char **argv;
{
/* Shifts past the program name, so argv[0] to argv[99] below are the user's arguments and argc
   counts only those; a run with a hundred arguments starts with argc at 101. */
++argv, --argc;  /* skip over program name */
/* The test guards the reads up to argv[99]. With 99 arguments, argv[99] would be the null pointer
   that ends the array, which atoi cannot take; the else branch prints the error on standard output
   instead. */
if ( argc == 100 )  /* match argument count with main function */
	printf("%d\n", f(atoi(argv[0]), atoi(argv[1]), atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), atoi(argv[7]), atoi(argv[8]), atoi(argv[9]), atoi(argv[10]), atoi(argv[11]), atoi(argv[12]), atoi(argv[13]), atoi(argv[14]), atoi(argv[15]), atoi(argv[16]), atoi(argv[17]), atoi(argv[18]), atoi(argv[19]), atoi(argv[20]), atoi(argv[21]), atoi(argv[22]), atoi(argv[23]), atoi(argv[24]), atoi(argv[25]), atoi(argv[26]), atoi(argv[27]), atoi(argv[28]), atoi(argv[29]), atoi(argv[30]), atoi(argv[31]), atoi(argv[32]), atoi(argv[33]), atoi(argv[34]), atoi(argv[35]), atoi(argv[36]), atoi(argv[37]), atoi(argv[38]), atoi(argv[39]), atoi(argv[40]), atoi(argv[41]), atoi(argv[42]), atoi(argv[43]), atoi(argv[44]), atoi(argv[45]), atoi(argv[46]), atoi(argv[47]), atoi(argv[48]), atoi(argv[49]), atoi(argv[50]), atoi(argv[51]), atoi(argv[52]), atoi(argv[53]), atoi(argv[54]), atoi(argv[55]), atoi(argv[56]), atoi(argv[57]), atoi(argv[58]), atoi(argv[59]), atoi(argv[60]), atoi(argv[61]), atoi(argv[62]), atoi(argv[63]), atoi(argv[64]), atoi(argv[65]), atoi(argv[66]), atoi(argv[67]), atoi(argv[68]), atoi(argv[69]), atoi(argv[70]), atoi(argv[71]), atoi(argv[72]), atoi(argv[73]), atoi(argv[74]), atoi(argv[75]), atoi(argv[76]), atoi(argv[77]), atoi(argv[78]), atoi(argv[79]), atoi(argv[80]), atoi(argv[81]), atoi(argv[82]), atoi(argv[83]), atoi(argv[84]), atoi(argv[85]), atoi(argv[86]), atoi(argv[87]), atoi(argv[88]), atoi(argv[89]), atoi(argv[90]), atoi(argv[91]), atoi(argv[92]), atoi(argv[93]), atoi(argv[94]), atoi(argv[95]), atoi(argv[96]), atoi(argv[97]), atoi(argv[98]), atoi(argv[99])));
else
	printf("Input Error: argument count does not match to main function f\n");
}
