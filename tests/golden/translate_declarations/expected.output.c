/*Output C file translated by YACC
 *Tarvik Final Project
 *Quennold Dec 17, 2002
 */

#include<stdlib.h>
#include<stdio.h>
int m(int a, int b)
{
int x, x;

x = a + b; 
return x;
}


int n(int a)
{
a = 1; 
return a;
}


main(argc, argv )
int argc; char **argv;
{
++argv, --argc;  /* skip over program name */
if ( argc == 2 )  /* match argument count with main function */
	printf("%d\n", m(atoi(argv[0]), atoi(argv[1])));
else
	printf("Input Error: argument count does not match to main function m\n");
}